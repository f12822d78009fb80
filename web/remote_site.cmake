# The page the host mode serves to phones and browsers (tavrinel --host):
# the remote page, the page's modules it uses, its styles and xterm.js, from
# the npm packages web/package-lock.json pins. The build puts them where the
# program finds them from its own folder (../share/tavrinel/site, in the
# build tree as once installed), and they are installed there; the host
# serves these files and no others (TAVRINEL_SITE_FILES, compiled into it).
set(site_sources
  page/remote.html remote.html
  page/remote.js remote.js
  page/page.css page.css
  page/terminal.js terminal.js
  page/input.js input.js
  page/audio.js audio.js
  page/endbox.js endbox.js
  page/notice.js notice.js
  node_modules/@xterm/xterm/lib/xterm.js xterm/xterm.js
  node_modules/@xterm/xterm/css/xterm.css xterm/xterm.css)

set(TAVRINEL_SITE_FILES)
set(remote_site_outputs)
set(remote_site_dir ${PROJECT_BINARY_DIR}/share/tavrinel/site)
set(xterm_js ${CMAKE_CURRENT_LIST_DIR}/node_modules/@xterm/xterm/lib/xterm.js)
if(NOT EXISTS ${xterm_js})
  message(WARNING "xterm.js is not installed in web/node_modules (scripts/install-deps installs it): "
                  "the host mode (--host) will say that the page's files are missing")
endif()
list(LENGTH site_sources site_count)
math(EXPR site_last "${site_count} - 1")
foreach(i RANGE 0 ${site_last} 2)
  math(EXPR j "${i} + 1")
  list(GET site_sources ${i} from)
  list(GET site_sources ${j} to)
  list(APPEND TAVRINEL_SITE_FILES ${to})
  set(source ${CMAKE_CURRENT_LIST_DIR}/${from})
  if(NOT EXISTS ${source})
    continue()
  endif()
  add_custom_command(OUTPUT ${remote_site_dir}/${to}
                     COMMAND ${CMAKE_COMMAND} -E copy ${source} ${remote_site_dir}/${to}
                     DEPENDS ${source}
                     VERBATIM)
  list(APPEND remote_site_outputs ${remote_site_dir}/${to})
  get_filename_component(subfolder ${to} DIRECTORY)
  install(FILES ${source} DESTINATION ${CMAKE_INSTALL_DATADIR}/tavrinel/site/${subfolder})
endforeach()
add_custom_target(tavrinel_site ALL DEPENDS ${remote_site_outputs})
