# The four contact lines of the get-ready notice are settings of the build.
# Each is centred in exactly 22 characters; a longer one stops the configure.
set(LEXUMO_CONTACT_NAME "LEXUMO 91" CACHE STRING "Get-ready notice: who contributions go to")
set(LEXUMO_CONTACT_STREET "(STREET ADDRESS)" CACHE STRING "Get-ready notice: street address")
set(LEXUMO_CONTACT_TOWN "(TOWN, POSTAL CODE)" CACHE STRING "Get-ready notice: town and postal code")
set(LEXUMO_CONTACT_MAIL "ZELMOT@EXAMPLE.INVALID" CACHE STRING "Get-ready notice: electronic mail address")

set(LEXUMO_CONTACT_WIDTH 22)

# Sets `out` to `setting`'s text centred in LEXUMO_CONTACT_WIDTH blanks, as a
# C++ string literal. The odd blank goes to the right, as in the notice's
# fixed lines ("       WILL BE        "). Only printable ASCII is taken: the
# screen shows code page 437, and a control character would ring the bell or
# move the cursor in the middle of the notice.
function(lexumo_contact_literal setting out)
  set(text "${${setting}}")
  if(NOT text MATCHES "^[ -~]*$")
    message(FATAL_ERROR
      "${setting} may hold printable ASCII characters only (blank to tilde): \"${text}\"")
  endif()
  string(LENGTH "${text}" length)
  if(length GREATER LEXUMO_CONTACT_WIDTH)
    message(FATAL_ERROR
      "${setting} is ${length} characters long; a contact line holds at most "
      "${LEXUMO_CONTACT_WIDTH}: \"${text}\"")
  endif()
  math(EXPR left "(${LEXUMO_CONTACT_WIDTH} - ${length}) / 2")
  math(EXPR right "${LEXUMO_CONTACT_WIDTH} - ${length} - ${left}")
  string(REPEAT " " ${left} leftBlanks)
  string(REPEAT " " ${right} rightBlanks)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "\"${leftBlanks}${text}${rightBlanks}\"" PARENT_SCOPE)
endfunction()

lexumo_contact_literal(LEXUMO_CONTACT_NAME LEXUMO_CONTACT_NAME_LITERAL)
lexumo_contact_literal(LEXUMO_CONTACT_STREET LEXUMO_CONTACT_STREET_LITERAL)
lexumo_contact_literal(LEXUMO_CONTACT_TOWN LEXUMO_CONTACT_TOWN_LITERAL)
lexumo_contact_literal(LEXUMO_CONTACT_MAIL LEXUMO_CONTACT_MAIL_LITERAL)

# Written only when its text changes, so a re-run of the configure step
# rebuilds nothing.
file(CONFIGURE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/generated/contact_lines.h" @ONLY CONTENT [=[
// Made by the configure step from the LEXUMO_CONTACT_* settings; not edited.
#pragma once

#include <string_view>

namespace lexumo {

inline constexpr std::string_view CONTACT_NAME_LINE = @LEXUMO_CONTACT_NAME_LITERAL@;
inline constexpr std::string_view CONTACT_STREET_LINE = @LEXUMO_CONTACT_STREET_LITERAL@;
inline constexpr std::string_view CONTACT_TOWN_LINE = @LEXUMO_CONTACT_TOWN_LITERAL@;
inline constexpr std::string_view CONTACT_MAIL_LINE = @LEXUMO_CONTACT_MAIL_LITERAL@;

}  // namespace lexumo
]=])
