#pragma once
// The built-in schemas: c2s for the client's requests and their responses, s2c for the
// header and the server's requests. Lines end in CR LF.

#include <string_view>

class c2s {
 public:
  static constexpr std::string_view sproto =
    ".package {\r\n"
    "\ttype 0 : integer\r\n"
    "\tsession 1 : integer\r\n"
    "}\r\n"
    "\r\n"
    "sayhello 1 {\r\n"
    "\trequest {\r\n"
    "\t\twhat 0 : string\r\n"
    "\t}\r\n"
    "\tresponse {\r\n"
    "\t\terror_code 0 : integer\r\n"
    "\t\tmsg 1 : string\r\n"
    "\t}\r\n"
    "}\r\n";
};

class s2c {
 public:
  static constexpr std::string_view sproto =
    ".package {\r\n"
    "\ttype 0 : integer\r\n"
    "\tsession 1 : integer\r\n"
    "}\r\n"
    "\r\n"
    "heartbeat 1 {}\r\n";
};
