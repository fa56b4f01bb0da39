# SPDX-License-Identifier: GPL-3.0-or-later
# The windows: app/, people/ and settings/ make one library, kelmorra_ui, on top of the kit they
# share, kelmorra_widgets (widgets/), which is built with the engine and Qt alone.
# Relative to the top folder, which includes this file.
set(KELMORRA_WIDGETS_SOURCES
    widgets/Accessibility.cpp widgets/Accessibility.h widgets/AccessibleComboBox.cpp widgets/AccessibleComboBox.h
    widgets/Activation.cpp widgets/Activation.h
    widgets/ClickLabel.h widgets/DesktopNotifier.cpp widgets/DesktopNotifier.h widgets/ErrorBox.cpp
    widgets/ErrorBox.h widgets/IconCache.h widgets/Icons.cpp widgets/Icons.h widgets/PeopleSave.cpp
    widgets/PeopleSave.h widgets/QtText.cpp widgets/QtText.h widgets/SecondaryWindow.cpp
    widgets/SecondaryWindow.h widgets/SpinEdit.cpp widgets/SpinEdit.h widgets/Widgets.cpp widgets/Widgets.h)
set(KELMORRA_UI_SOURCES
    app/Application.cpp app/Application.h app/CommandLine.cpp app/CommandLine.h app/DisplayCheck.cpp
    app/DisplayCheck.h app/EndSignals.cpp app/EndSignals.h app/HandOver.cpp app/HandOver.h
    app/QtSlovakTranslator.cpp app/QtSlovakTranslator.h app/SavePolicy.cpp app/SavePolicy.h app/SingleInstance.cpp
    app/SingleInstance.h app/Unit1.cpp app/Unit1.h app/Unit7.cpp app/Unit7.h app/Unit8.cpp app/Unit8.h
    people/PeopleInterchange.cpp people/PeopleInterchange.h people/Unit3.cpp people/Unit3.h people/Unit4.cpp
    people/Unit4.h people/Unit5.cpp people/Unit5.h people/Unit6.cpp people/Unit6.h
    settings/Unit2.cpp settings/Unit2.h)

# The kit sees the top folder only through a folder that holds widgets/ alone (next to the
# engine's, which holds engine/ alone): a window header included by the kit is not found, and the
# build stops there.
kelmorra_include_root(KELMORRA_KIT_INCLUDE kit widgets)

# The pictures' drawings are a library of their own, so that the build can paint the sizes the
# windows use ahead, into a source of pixel tables that the windows are built with.
add_library(kelmorra_icon_art STATIC ${PROJECT_SOURCE_DIR}/widgets/IconArt.cpp ${PROJECT_SOURCE_DIR}/widgets/IconArt.h
            ${PROJECT_SOURCE_DIR}/widgets/Glyph.h)
target_include_directories(kelmorra_icon_art PUBLIC ${KELMORRA_KIT_INCLUDE})
target_link_libraries(kelmorra_icon_art PUBLIC Qt6::Gui PRIVATE kelmorra_warnings)
add_executable(kelmorra-icon-cache ${PROJECT_SOURCE_DIR}/widgets/IconCacheWriter.cpp)
target_link_libraries(kelmorra-icon-cache PRIVATE kelmorra_icon_art kelmorra_warnings)
set(KELMORRA_ICON_CACHE ${PROJECT_BINARY_DIR}/icon_cache.cpp)
add_custom_command(OUTPUT ${KELMORRA_ICON_CACHE}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:kelmorra-icon-cache> ${KELMORRA_ICON_CACHE}
    DEPENDS kelmorra-icon-cache
    COMMENT "Painting the program's pictures ahead"
    VERBATIM)

add_library(kelmorra_widgets STATIC ${KELMORRA_WIDGETS_SOURCES} ${KELMORRA_ICON_CACHE})
target_include_directories(kelmorra_widgets PUBLIC ${KELMORRA_KIT_INCLUDE})
target_link_libraries(kelmorra_widgets PUBLIC kelmorra_engine Qt6::Widgets PRIVATE Qt6::DBus kelmorra_icon_art
                                              kelmorra_warnings)

add_library(kelmorra_ui STATIC ${KELMORRA_UI_SOURCES})
target_include_directories(kelmorra_ui PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(kelmorra_ui PUBLIC kelmorra_widgets kelmorra_engine kelmorra_interchange_base Qt6::Widgets
                                  PRIVATE kelmorra_warnings)

# The version every window shows, made from the one in CMakeLists.txt.
configure_file(${PROJECT_SOURCE_DIR}/cmake/Version.h.in ${PROJECT_BINARY_DIR}/generated/app/Version.h @ONLY)
target_include_directories(kelmorra_ui PUBLIC ${PROJECT_BINARY_DIR}/generated)
