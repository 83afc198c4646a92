# Debian's packages: Irrlicht 1.8, Boost 1.74, Loki, FreeType 2, libpng, libjpeg-turbo, libacl.
find_package(Boost 1.74 REQUIRED COMPONENTS filesystem serialization wserialization system date_time)
find_package(Freetype REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenGL REQUIRED)
find_package(X11 REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)

find_path(IRRLICHT_INCLUDE_DIR irrlicht.h PATH_SUFFIXES irrlicht REQUIRED)
find_library(IRRLICHT_LIBRARY Irrlicht REQUIRED)
add_library(Irrlicht::Irrlicht INTERFACE IMPORTED)
set_target_properties(Irrlicht::Irrlicht PROPERTIES
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${IRRLICHT_INCLUDE_DIR}
  INTERFACE_INCLUDE_DIRECTORIES ${IRRLICHT_INCLUDE_DIR}
  INTERFACE_LINK_LIBRARIES ${IRRLICHT_LIBRARY})

find_path(LOKI_INCLUDE_DIR loki/Singleton.h REQUIRED)
add_library(Loki::Loki INTERFACE IMPORTED)
set_target_properties(Loki::Loki PROPERTIES
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${LOKI_INCLUDE_DIR}
  INTERFACE_INCLUDE_DIRECTORIES ${LOKI_INCLUDE_DIR})

find_path(ACL_INCLUDE_DIR sys/acl.h REQUIRED)
find_library(ACL_LIBRARY acl REQUIRED)
add_library(ACL::ACL INTERFACE IMPORTED)
set_target_properties(ACL::ACL PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${ACL_INCLUDE_DIR}
  INTERFACE_LINK_LIBRARIES ${ACL_LIBRARY})
