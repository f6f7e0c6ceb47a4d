# The ROM code, as bios/rom_image.h declares it.
set(rom ${generated}/bios)
ovx_pack(${rom}/lio_glyphs.bin pack_lio_glyphs.py glyphs/lio.txt glyphs/8x16.txt glyphs/boxes.txt)
ovx_assemble(${rom}/lio.bin bios/rom/lio.asm DEPENDS ${rom}/lio_glyphs.bin)
ovx_embed(ovx_machine rom_lio ${rom}/lio.bin)

foreach(name basic entry fragment itf key_tables)
    ovx_assemble(${rom}/${name}.bin bios/rom/${name}.asm)
    ovx_embed(ovx_machine rom_${name} ${rom}/${name}.bin)
endforeach()
