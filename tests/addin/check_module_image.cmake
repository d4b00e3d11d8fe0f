# Checks the Windows module's image: its exports, its imports, its version
# record, its security flags, and the stack guard in the functions with
# fixed-size buffers.
# cmake -DOBJDUMP=... -DNM=... -DMODULE=... -DDEBUG_FILE=... -DVERSION=... -P check_module_image.cmake
execute_process(COMMAND ${OBJDUMP} -p ${MODULE} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${MODULE}")
endif()
set(failures "")
# Square brackets group list elements in CMake: take them out of the way.
string(REPLACE "[" "<" dump "${dump}")
string(REPLACE "]" ">" dump "${dump}")

# Exports: exactly these names, undecorated. objdump 2.44 (Debian 13) adds
# each one's ordinal and hint before its name: "<   0> +base<   1>  0000 Name".
string(REGEX MATCH "<Ordinal/Name Pointer> Table[^\n]*\n([^\n]+\n)+" table "${dump}")
string(REGEX MATCHALL "\t<[ 0-9]+> [^\n]+" names "${table}")
list(TRANSFORM names REPLACE "^\t<[ 0-9]+> (\\+base<[ 0-9]+> +[0-9a-f]+ +)?" "")
list(SORT names)
set(expected LinExpT50 xlAddInManagerInfo xlAutoAdd xlAutoClose xlAutoOpen xlAutoRegister xlAutoRemove)
if(NOT names STREQUAL expected)
  list(APPEND failures "exports are '${names}', not '${expected}'")
endif()

# Imports: XLCall32.dll by ordinals 2 and 3 alone; otherwise system DLLs only,
# and not advapi32: the stack guard's set-up asks no crypto provider.
string(REGEX MATCHALL "DLL Name: [^\n]+" dlls "${dump}")
list(TRANSFORM dlls REPLACE "DLL Name: " "")
list(TRANSFORM dlls TOLOWER)
foreach(dll IN LISTS dlls)
  if(NOT dll MATCHES "^(xlcall32|kernel32|user32|shlwapi|msvcrt|ntdll)\\.dll$")
    list(APPEND failures "imports from ${dll}")
  endif()
endforeach()
# Each entry as "ORDINAL-OR-HINT NAME": objdump 2.44 shows an ordinal's
# missing hint too, "2 <none> <none>" where 2.40 (Debian 12) shows "2 <none>".
string(REGEX MATCH "DLL Name: XLCall32.dll\n[^\n]*\n(\t[^\n]+\n)+" xlcall "${dump}")
string(REGEX MATCHALL "\n\t[0-9a-f]+[\t ]+[^\n]+" entries "${xlcall}")
list(TRANSFORM entries REPLACE "^\n\t[0-9a-f]+[\t ]+" "")
list(TRANSFORM entries REPLACE "[\t ]+" " ")
if(NOT entries STREQUAL "2 <none>;3 <none>" AND NOT entries STREQUAL "2 <none> <none>;3 <none> <none>")
  list(APPEND failures "XLCall32.dll imports are '${entries}', not ordinals 2 and 3 without names")
endif()

# The version record: file and product version VERSION, a German (Germany)
# string block that names the add-in as a library for Excel.
string(FIND "${dump}" "Entry: ID: 0x000010" version_resource)
if(version_resource EQUAL -1)
  list(APPEND failures "no version resource")
endif()
file(READ ${MODULE} image HEX)
function(utf16_hex text out)
  string(HEX "${text}" hex)
  string(REGEX REPLACE "(..)" "\\100" hex "${hex}")
  set(${out} ${hex} PARENT_SCOPE)
endfunction()
# VS_FIXEDFILEINFO: signature, struct version, then file and product versions,
# each as two little-endian words of 16-bit parts: minor, major, tweak, patch.
function(le16_hex n out)
  math(EXPR lo "${n} % 256")
  math(EXPR hi "${n} / 256")
  foreach(b lo hi)
    math(EXPR ${b} "${${b}}" OUTPUT_FORMAT HEXADECIMAL)
    string(REGEX REPLACE "^0x" "" ${b} "${${b}}")
    string(LENGTH "${${b}}" length)
    if(length EQUAL 1)
      set(${b} "0${${b}}")
    endif()
  endforeach()
  set(${out} "${lo}${hi}" PARENT_SCOPE)
endfunction()
string(REPLACE "." ";" parts "${VERSION}")
list(GET parts 0 major)
list(GET parts 1 minor)
list(GET parts 2 patch)
list(GET parts 3 tweak)
set(version_hex "")
foreach(part ${minor} ${major} ${tweak} ${patch})
  le16_hex(${part} h)
  string(APPEND version_hex "${h}")
endforeach()
string(FIND "${image}" "bd04effe00000100${version_hex}${version_hex}" fixed)
if(fixed EQUAL -1)
  list(APPEND failures "fixed version info is not ${VERSION} / ${VERSION}")
endif()
foreach(text "040704b0" "FileVersion" "${VERSION}" "ProductVersion" "KQATessarolind Excel-Bibliothek")
  utf16_hex("${text}" hex)
  string(FIND "${image}" "${hex}" at)
  if(at EQUAL -1)
    list(APPEND failures "version strings lack '${text}'")
  endif()
endforeach()
# Translation: German (Germany), Unicode.
string(FIND "${image}" "0704b004" translation)
if(translation EQUAL -1)
  list(APPEND failures "no translation entry 0x0407/1200")
endif()

# Address space layout randomisation and no execution from data pages.
foreach(flag DYNAMIC_BASE NX_COMPAT)
  if(NOT dump MATCHES "DllCharacteristics[^\n]*\n(\t+[A-Z_]+\n)*\t+${flag}\n")
    list(APPEND failures "DllCharacteristics lack ${flag}")
  endif()
endforeach()

# The compiled code, found in the stripped image by the addresses that the
# debug file of the same link gives.
execute_process(COMMAND ${NM} -n ${DEBUG_FILE} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${DEBUG_FILE}")
endif()
function(symbol_address name out)
  string(REGEX MATCH "([0-9a-f]+) [A-Za-z] ${name}\n" line "${symbols}")
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
# The disassembly of a function, from its symbol to the next; empty when not found.
function(function_body name out)
  set(${out} "" PARENT_SCOPE)
  string(REGEX MATCH "([0-9a-f]+) [A-Za-z] ${name}\n([0-9a-f]+) " pair "${symbols}")
  if(pair STREQUAL "")
    return()
  endif()
  execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn --start-address=0x${CMAKE_MATCH_1}
    --stop-address=0x${CMAKE_MATCH_2} ${MODULE} OUTPUT_VARIABLE body RESULT_VARIABLE rc)
  if(rc EQUAL 0)
    set(${out} "${body}" PARENT_SCOPE)
  endif()
endfunction()

# The greeting's and the trace text's buffers: both functions load the guard
# and call the failure routine.
symbol_address("___stack_chk_guard" guard)
symbol_address("___stack_chk_fail" fail)
foreach(function "_xlAutoAdd@0" "__Z12TraceMessagePKcz")
  function_body(${function} body)
  if(body STREQUAL "" OR guard STREQUAL "" OR fail STREQUAL "")
    list(APPEND failures "no code for ${function} or no address of the guard in ${DEBUG_FILE}")
  elseif(NOT body MATCHES "0x${guard}" OR NOT body MATCHES "call +0x${fail}")
    list(APPEND failures "${function} does not check the stack guard")
  endif()
endforeach()

# A failed check raises the fast-fail interrupt with code 2 (stack cookie),
# after at most the test whether the system offers it, and before the call
# that ends the process where it does not.
function_body("___stack_chk_fail" body)
if(NOT body MATCHES "^(.*)\tint +\\$0x29\n(.*)$")
  list(APPEND failures "the failed stack check raises no int 0x29:\n${body}")
else()
  set(before "${CMAKE_MATCH_1}")
  set(after "${CMAKE_MATCH_2}")
  string(REGEX MATCHALL "\tcall" calls_before "${before}")
  list(LENGTH calls_before calls_before)
  if(NOT before MATCHES "\tmov +\\$0x2,%ecx\n[^\n]*$" OR calls_before GREATER 1
     OR NOT after MATCHES "\tcall")
    list(APPEND failures "the failed stack check does not raise int 0x29 with code 2 first, "
                         "the process ended the old way after it:\n${body}")
  endif()
endif()

# LinExpT50 runs no x87 instruction before the guard: the host's x87 state may
# hold a pending exception.
function_body("_LinExpT50@16" body)
string(FIND "${body}" "\tcall" first_call)
string(SUBSTRING "${body}" 0 ${first_call} before_call)
string(REGEX MATCH "\t(f[a-z0-9]+|wait)[ \n]" x87 "${before_call}")
if(body STREQUAL "" OR first_call EQUAL -1)
  list(APPEND failures "no code with a call for _LinExpT50@16 in ${MODULE}")
elseif(NOT x87 STREQUAL "")
  list(APPEND failures "LinExpT50 runs an x87 instruction (${x87}) before the guard:\n${body}")
endif()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "module image:\n  ${text}")
endif()
message(STATUS "module image as expected: ${names}")
