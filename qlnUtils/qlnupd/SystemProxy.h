// The system's proxy, as the Windows Internet settings of the default connection give it.
#pragma once

#include <string>

// Reads the proxy server text when the default connection's flags ask for a proxy.
// False (and an empty text) when the connection goes direct or nothing can be read.
bool ReadSystemProxyServer(std::string* serverText);

// Picks the proxy for one scheme ("http", "https") out of a proxy server text: either one
// "host[:port]" for every scheme, or a list such as "http=host:port;https=host:port"
// (entries split by ';' or blanks). Port 0 when none is given or it is not a number up to
// 65535. False when the text names no proxy for the scheme, which means going direct.
bool ProxyForScheme(const std::string& serverText, const std::string& scheme, std::string* host, int* port);
