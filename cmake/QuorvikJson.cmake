# quorvik_json: nlohmann/json, header-only, from Debian's nlohmann-json3-dev, for the Linux and the
# Windows builds alike. Its include folder is one of the build tree's own that holds a link to the
# package's nlohmann folder and nothing else: the cross build must not search /usr/include, whose
# Linux headers would take the place of mingw-w64's.
find_path(QUORVIK_NLOHMANN_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include /usr/local/include
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT QUORVIK_NLOHMANN_JSON_INCLUDE)
    message(FATAL_ERROR "nlohmann/json.hpp not found: install Debian's nlohmann-json3-dev "
                        "(scripts/install-deps.sh build, or windows)")
endif()
set(QUORVIK_JSON_INCLUDE ${CMAKE_BINARY_DIR}/json-include)
file(MAKE_DIRECTORY ${QUORVIK_JSON_INCLUDE})
file(CREATE_LINK ${QUORVIK_NLOHMANN_JSON_INCLUDE}/nlohmann ${QUORVIK_JSON_INCLUDE}/nlohmann SYMBOLIC COPY_ON_ERROR)
if(NOT TARGET quorvik_json)
    add_library(quorvik_json INTERFACE)
    target_include_directories(quorvik_json INTERFACE ${QUORVIK_JSON_INCLUDE})
endif()
