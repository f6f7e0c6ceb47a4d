"""ovx-headless: the machine as the programs run it, with no window, ended by the guest or after a number of frames."""
import os
import shutil
import subprocess
from pathlib import Path

from harness import PATIENCE, TITLE, expect, hard_disk_image, host_path


def installed(lab, guest):
    """ovx-headless alone in a folder, resuming, with the guest on its hard disk."""
    folder = lab.folder / "headless"
    folder.mkdir()
    program = Path(shutil.copy(lab.build / "bin" / "ovx-headless", folder))
    disk = folder / "boot.thd"
    disk.write_bytes(hard_disk_image(lab.guest(guest)))
    settings = {"HDD1FILE": host_path(disk), "ITF_WORK": "false", "e_resume": "true"}
    lines = [f"[{TITLE}]"] + [f"{key} = {value}" for key, value in settings.items()]
    (folder / "ovx.cfg").write_text("\r\n".join(lines) + "\r\n", encoding="cp932")
    return program, disk


def run(program, *arguments, exit_code=0):
    """Its standard error."""
    result = subprocess.run([program, *arguments], cwd="/", capture_output=True, text=True, errors="replace",
                            timeout=PATIENCE)
    expect(result.returncode, exit_code, f"the exit code of ovx-headless {' '.join(arguments)}")
    return result.stderr


def test_ends_with_the_guest_and_goes_on_from_its_resume_file(lab):
    program, disk = installed(lab, "timed_poweroff")  # which switches the machine off at once
    saved = program.with_suffix(".sav")
    expect("Couldn't restart" in run(program), True, "the word that there is no resume file yet")
    expect(saved.exists(), True, "a resume file after the guest has switched the machine off")

    expect(run(program, "5"), "", "what a resume from an unchanged folder says")
    disk.write_bytes(disk.read_bytes() + bytes(256))
    later = saved.stat().st_mtime + 60  # the times are compared to the second
    os.utime(disk, (later, later))
    errors = run(program, "5")
    expect(("Conflict!" in errors, "SASI1" in errors), (True, True), "the conflict of the changed disk, answered")
    saved.write_bytes(saved.read_bytes()[:100])
    expect("Couldn't restart" in run(program, "5"), True, "the word that the resume file is broken")
    expect(saved.stat().st_size > 100, True, "a whole resume file again at the end")
    run(program, "five", exit_code=2)
