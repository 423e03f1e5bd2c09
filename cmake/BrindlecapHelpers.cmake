# Adds every listed sub-folder that has a CMakeLists.txt, so subsystems can
# land one at a time without touching the parent list. BC_SKIP_SUBDIRS (folders
# relative to the source root) leaves some out of a local build.
set(BC_SKIP_SUBDIRS "" CACHE STRING "Source folders to leave out of this build")
function(bc_add_present_subdirectories)
    foreach(sub IN LISTS ARGN)
        file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${sub})
        if(rel IN_LIST BC_SKIP_SUBDIRS)
            continue()
        endif()
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/CMakeLists.txt)
            add_subdirectory(${sub})
        endif()
    endforeach()
endfunction()

# bc_add_qtest(<name> SOURCES <files...> LIBS <targets...> [ENV <VAR=value...>]
#              [IN_PROGRAM_FOLDER])
# One QtTest executable registered with CTest. Widgets tests run on the
# offscreen platform; every test knows where the built arc binary lives.
# IN_PROGRAM_FOLDER builds the test next to the program, where code that starts
# arc from its own folder finds it. Tests linking bc_ui are skipped without GUI.
function(bc_add_qtest name)
    cmake_parse_arguments(T "IN_PROGRAM_FOLDER" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
    # Tests of forms need the widgets library; a core-only build leaves them out.
    if(NOT BC_BUILD_GUI AND "bc_ui" IN_LIST T_LIBS)
        return()
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
    # Shared test helpers are included from the tests' root ("common/...").
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    # The libraries' precompiled headers serve the tests too: they hold no QtTest header,
    # whose per-target macros (QT_TESTCASE_BUILDDIR) would make them unusable here.
    # A header is only usable with the macros it was made with, so tests of arc alone go
    # without.
    if(BC_PRECOMPILED_HEADERS)
        if("bc_ui" IN_LIST T_LIBS)
            target_precompile_headers(${name} REUSE_FROM bc_ui)
        elseif(T_LIBS MATCHES "(^|;)bc_")
            target_precompile_headers(${name} REUSE_FROM bc_core)
        endif()
    endif()
    if(T_IN_PROGRAM_FOLDER)
        set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
        if(TARGET arc)
            add_dependencies(${name} arc)
        endif()
    else()
        set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set(env QT_QPA_PLATFORM=offscreen
            BC_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data
            BC_BIN_DIR=${CMAKE_BINARY_DIR}/bin)
    if(TARGET arc)
        list(APPEND env BC_ARC=$<TARGET_FILE:arc>)
    endif()
    list(APPEND env ${T_ENV})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${T_TIMEOUT})
endfunction()

# The headers precompiled when BC_PRECOMPILED_HEADERS is on: what most files include.
set(BC_PCH_CORE_HEADERS
    <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QMap> <QObject>
    <QPointer> <QSet> <QString> <QStringList> <QThread> <QVariant> <QMutex> <QTimer>
    <algorithm> <functional> <memory> <optional> <vector>)
set(BC_PCH_GUI_HEADERS
    <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QHeaderView> <QLabel>
    <QLineEdit> <QMainWindow> <QMenu> <QMessageBox> <QPushButton> <QTreeView> <QWidget>)

