# The windows: app/, people/ and settings/ make one library on top of the engine.
file(GLOB KELMORRA_UI_SOURCES CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/app/*.cpp ${PROJECT_SOURCE_DIR}/app/*.h
     ${PROJECT_SOURCE_DIR}/people/*.cpp ${PROJECT_SOURCE_DIR}/people/*.h
     ${PROJECT_SOURCE_DIR}/settings/*.cpp ${PROJECT_SOURCE_DIR}/settings/*.h)
list(FILTER KELMORRA_UI_SOURCES EXCLUDE REGEX "/app/main\\.cpp$")
add_library(kelmorra_ui STATIC ${KELMORRA_UI_SOURCES})
target_include_directories(kelmorra_ui PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(kelmorra_ui PUBLIC kelmorra_engine Qt6::Widgets PRIVATE Qt6::Network kelmorra_warnings)
