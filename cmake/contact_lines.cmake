# The four contact lines of the get-ready notice are settings of the build.
# Each is centred in exactly 22 characters; a longer one stops the configure.
set(LEXUMO_CONTACT_NAME "LEXUMO 91" CACHE STRING "Get-ready notice: who contributions go to")
set(LEXUMO_CONTACT_STREET "" CACHE STRING "Get-ready notice: street address")
set(LEXUMO_CONTACT_TOWN "" CACHE STRING "Get-ready notice: town and postal code")
set(LEXUMO_CONTACT_MAIL "" CACHE STRING "Get-ready notice: electronic mail address")
