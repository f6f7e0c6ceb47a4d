ovx_assemble(${generated}/newdisk_boot.bin disk/newdisk_boot.asm)
ovx_embed(ovx_machine newdisk_boot_program ${generated}/newdisk_boot.bin)
