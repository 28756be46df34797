# What an installed Quorvik consists of besides its binary (installed by src/CMakeLists.txt): a
# desktop entry, so that it shows in the desktop's application menu, and its icon in the usual
# sizes of the hicolor theme. The PNGs are rendered from the SVG by data/render-icons.sh.
install(FILES ${PROJECT_SOURCE_DIR}/data/quorvik.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/data/icons/hicolor/${size}x${size}/apps/quorvik.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/data/icons/hicolor/scalable/apps/quorvik.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
