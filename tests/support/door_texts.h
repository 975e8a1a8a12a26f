// The door's own texts that the end-to-end tests wait for or look for in
// the sysop log, in one place so that a changed text is changed once.
#pragma once

#include <string>

inline const std::string kLog = "gfiles/SYSOP.LOG";
inline const std::string kPage = "Hit a key to continue";
inline const std::string kFarewell = "Thank you for using Vethrask";
inline const std::string kEntry1 =
    "\r\n   \x03"
    "1Vethrask\x03"
    "2: \x03"
    "5viewed Today's Statistics";
inline const std::string kEntry3 =
    "\r\n   \x03"
    "1Vethrask\x03"
    "2: \x03"
    "5viewed Top Ten Statistics";
inline const std::string kEntry4 =
    "\r\n   \x03"
    "1Vethrask\x03"
    "2: \x03"
    "5viewed Network Statistics";
// Before the closing entry, when a limit ended the call.
inline const std::string kIdleEntry =
    "\r\n   \x03"
    "1Vethrask\x03"
    "2: \x03"
    "5idle limit ended the call";
inline const std::string kTimeEntry =
    "\r\n   \x03"
    "1Vethrask\x03"
    "2: \x03"
    "5time limit ended the call";
