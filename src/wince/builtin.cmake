ovx_pack(${generated}/small_font.bin small_font.py fonts/small.txt)
ovx_pack(${generated}/keyboard_picture.bin keyboard_picture.py
    pictures/keyboard.txt pictures/menu_symbol.txt fonts/small.txt fonts/legends.txt)
ovx_pack(${generated}/background_picture.bin background_picture.py fonts/small.txt)

foreach(name small_font keyboard_picture background_picture)
    ovx_embed(ovx_shell ${name} ${generated}/${name}.bin)
endforeach()
