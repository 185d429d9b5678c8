# quorvel_library(NAME DIR [DEPS ...]): a static library of every .cpp in DIR (not its ui/ folder),
# and, when the GUI is built, NAME_ui of every .cpp in DIR/ui (and its .qrc resources) linking NAME,
# Qt Widgets and the window libraries of the folders below.
function(quorvel_library NAME DIR)
  file(GLOB _src CONFIGURE_DEPENDS ${DIR}/*.cpp)
  if(_src)
    add_library(${NAME} STATIC ${_src})
    target_include_directories(${NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${NAME} PUBLIC ${ARGN})
  else()
    add_library(${NAME} INTERFACE)
    target_include_directories(${NAME} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${NAME} INTERFACE ${ARGN})
  endif()
  if(QUORVEL_GUI)
    file(GLOB _ui CONFIGURE_DEPENDS ${DIR}/ui/*.cpp ${DIR}/ui/*.h ${DIR}/ui/*.qrc)
    if(_ui)
      # A window library may use the windows of every folder below it, made before it.
      get_property(_uideps GLOBAL PROPERTY QUORVEL_UI_TARGETS)
      add_library(${NAME}_ui STATIC ${_ui})
      target_link_libraries(${NAME}_ui PUBLIC ${NAME} ${_uideps} Qt6::Widgets)
      set_property(GLOBAL APPEND PROPERTY QUORVEL_UI_TARGETS ${NAME}_ui)
    endif()
  endif()
endfunction()

# quorvel_tests(FOLDER LIBS...): tests/FOLDER/*.cpp become tests_FOLDER; tests/FOLDER/ui/*.cpp become
# tests_FOLDER_ui, run under Qt's offscreen platform with a QApplication. Every test needs the
# fixture whose cleanup checks, after them, that none left files in the test programs' folder.
function(quorvel_tests FOLDER)
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${FOLDER}/*.cpp)
  if(_src)
    add_executable(tests_${FOLDER} ${_src})
    target_link_libraries(tests_${FOLDER} PRIVATE ${ARGN} quorvel_testsupport GTest::gtest GTest::gtest_main GTest::gmock)
    gtest_discover_tests(tests_${FOLDER} DISCOVERY_TIMEOUT 60
      PROPERTIES FIXTURES_REQUIRED QuorvelTestFolder)
  endif()
  if(QUORVEL_GUI)
    file(GLOB _ui CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${FOLDER}/ui/*.cpp)
    if(_ui)
      set(_uilibs)
      foreach(_l IN LISTS ARGN)
        if(TARGET ${_l}_ui)
          list(APPEND _uilibs ${_l}_ui)
        endif()
      endforeach()
      add_executable(tests_${FOLDER}_ui ${_ui})
      target_link_libraries(tests_${FOLDER}_ui PRIVATE ${ARGN} ${_uilibs} quorvel_testsupport_ui
        GTest::gtest GTest::gmock Qt6::Test)
      gtest_discover_tests(tests_${FOLDER}_ui DISCOVERY_TIMEOUT 60
        PROPERTIES FIXTURES_REQUIRED QuorvelTestFolder ENVIRONMENT QT_QPA_PLATFORM=offscreen)
    endif()
  endif()
endfunction()
