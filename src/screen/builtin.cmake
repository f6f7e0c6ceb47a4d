ovx_pack(${generated}/glyphs.bin pack_glyphs.py glyphs/8x8.txt glyphs/8x16.txt glyphs/boxes.txt)
ovx_embed(ovx_machine packed_glyphs ${generated}/glyphs.bin)
