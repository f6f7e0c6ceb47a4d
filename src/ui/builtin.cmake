ovx_pack(${generated}/ui_art.cpp pack_ui_art.py ui/glyphs.txt ui/slider_thumbs.txt ui/icons.txt)
target_sources(ovx_shell PRIVATE ${generated}/ui_art.cpp)
