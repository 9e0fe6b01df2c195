# The project's own Firebird root folder, written into the build tree.
#
# Programs, tests and scripts run with FIREBIRD pointing here and FIREBIRD_LOCK
# at its lock folder, so the embedded engine reads this configuration, loads
# the server libraries from our UDF folder and never touches the system's
# Firebird setup. SuperClassic with a shared lock folder lets several processes
# (the client, the updater, tests) open one database file with the embedded
# engine at once.

include_guard(GLOBAL)

set(ERP_FB_PORT 3057 CACHE STRING "TCP port of the project's Firebird server (127.0.0.1 only)")
set(ERP_FIREBIRD_ROOT ${CMAKE_BINARY_DIR}/firebird)
set(ERP_FIREBIRD_LOCK ${ERP_FIREBIRD_ROOT}/lock)
set(ERP_DEV_DATABASE ${CMAKE_BINARY_DIR}/db/durva.fdb)
set(ERP_TEST_DATABASE ${CMAKE_BINARY_DIR}/db/test-template.fdb)

find_path(ERP_FB_INSTALL_DIR firebird.msg
  PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/firebird/3.0 /usr/lib/firebird/3.0 /opt/firebird
  NO_DEFAULT_PATH)
if(NOT ERP_FB_INSTALL_DIR)
  message(FATAL_ERROR "Firebird 3 is not installed (firebird.msg not found); run scripts/setup")
endif()
find_path(ERP_FB_INCLUDE_DIR firebird/Interface.h)
find_library(ERP_FB_CLIENT_LIBRARY NAMES fbclient)
if(NOT ERP_FB_INCLUDE_DIR OR NOT ERP_FB_CLIENT_LIBRARY)
  message(FATAL_ERROR "The Firebird client library is missing (package firebird-dev); run scripts/setup")
endif()
if(NOT TARGET Firebird::fbclient)
  add_library(Firebird::fbclient UNKNOWN IMPORTED)
  set_target_properties(Firebird::fbclient PROPERTIES
    IMPORTED_LOCATION ${ERP_FB_CLIENT_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${ERP_FB_INCLUDE_DIR})
endif()

function(erp_write_firebird_root)
  set(root ${ERP_FIREBIRD_ROOT})
  file(MAKE_DIRECTORY ${root} ${root}/UDF ${root}/lock ${root}/intl ${CMAKE_BINARY_DIR}/db)

  # firebird.conf: the installed one with our settings in place of its own.
  file(READ ${ERP_FB_INSTALL_DIR}/firebird.conf conf)
  string(REGEX REPLACE "(^|\n)[ \t]*(UdfAccess|RemoteBindAddress|RemoteServicePort|ServerMode|SecurityDatabase)[ \t]*=[^\n]*" "\\1" conf "${conf}")
  string(APPEND conf "
# Written by the project's build; not the system's configuration.
# The UDF folder is named by its absolute path: a relative one is resolved
# against the engine's compiled-in root, not against FIREBIRD.
UdfAccess = Restrict ${root}/UDF
RemoteBindAddress = 127.0.0.1
RemoteServicePort = ${ERP_FB_PORT}
ServerMode = SuperClassic
SecurityDatabase = ${root}/security3.fdb
")
  file(WRITE ${root}/firebird.conf.new "${conf}")
  file(COPY_FILE ${root}/firebird.conf.new ${root}/firebird.conf ONLY_IF_DIFFERENT)
  file(REMOVE ${root}/firebird.conf.new)

  file(WRITE ${root}/databases.conf.new
"# Written by the project's build.
DURVABASE = ${ERP_DEV_DATABASE}
security.db = ${root}/security3.fdb
")
  file(COPY_FILE ${root}/databases.conf.new ${root}/databases.conf ONLY_IF_DIFFERENT)
  file(REMOVE ${root}/databases.conf.new)

  file(COPY_FILE ${ERP_FB_INSTALL_DIR}/plugins.conf ${root}/plugins.conf ONLY_IF_DIFFERENT)
  if(NOT EXISTS ${root}/plugins)
    file(CREATE_LINK ${ERP_FB_INSTALL_DIR}/plugins ${root}/plugins SYMBOLIC)
  endif()
  if(NOT EXISTS ${root}/firebird.msg)
    file(CREATE_LINK ${ERP_FB_INSTALL_DIR}/firebird.msg ${root}/firebird.msg SYMBOLIC)
  endif()
  # intl is copied, not linked: through a link the engine fails to load WIN1251.
  file(COPY_FILE ${ERP_FB_INSTALL_DIR}/intl/libfbintl.so ${root}/intl/libfbintl.so ONLY_IF_DIFFERENT)
  file(COPY_FILE ${ERP_FB_INSTALL_DIR}/intl/fbintl.conf ${root}/intl/fbintl.conf ONLY_IF_DIFFERENT)

  # A security database of our own: a copy of the installed, empty-of-users one.
  if(NOT EXISTS ${root}/security3.fdb)
    find_file(ERP_FB_SECURITY_TEMPLATE security3.fdb
      PATHS /var/lib/firebird/3.0/system ${ERP_FB_INSTALL_DIR} NO_DEFAULT_PATH)
    if(NOT ERP_FB_SECURITY_TEMPLATE)
      message(FATAL_ERROR "No security3.fdb of the installed Firebird 3 to start from")
    endif()
    file(COPY_FILE ${ERP_FB_SECURITY_TEMPLATE} ${root}/security3.fdb)
    file(CHMOD ${root}/security3.fdb PERMISSIONS OWNER_READ OWNER_WRITE)
  endif()
endfunction()

erp_write_firebird_root()
