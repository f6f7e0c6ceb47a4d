ovx_assemble(${generated}/newdisk_boot.bin disk/newdisk_boot.asm)
ovx_embed(ovx_machine newdisk_boot_program ${generated}/newdisk_boot.bin)

foreach(noise seek step)
    ovx_pack(${generated}/drive_${noise}.wav drive_noises.py)
    ovx_embed(ovx_machine drive_${noise}_wav ${generated}/drive_${noise}.wav)
endforeach()
