#pragma once
// The sproto command line:
//   sproto encode SCHEMA_FILE TYPE      JSON on stdin, hex of the unpacked encoding out
//   sproto decode SCHEMA_FILE TYPE      hex in, JSON out
//   sproto pack | unpack                hex in, hex out
//   sproto rpc-decode SCHEMA_FILE [--response PROTOCOL]
//                                       hex of one packed package in; JSON
//                                       {"header", "protocol", "is_request", "body"} out
// Failure: exit status 1 and one line on stderr naming the problem.

#include <iosfwd>
#include <string>
#include <vector>

int RunSprotoCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);
