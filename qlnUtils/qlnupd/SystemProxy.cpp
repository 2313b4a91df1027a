/*
 * Reads the default connection's proxy setting through WinINet and picks the proxy for one scheme
 * from it. ReadSystemProxyServer queries five per-connection options in one call and keeps the
 * proxy server text only when the connection flags ask for a proxy. ProxyForScheme splits that
 * text into entries, prefers the first entry named for the scheme, and otherwise falls back to the
 * first entry with no scheme. SplitHostAndPort parses whichever address was chosen.
 */
#include "SystemProxy.h"

#include <windows.h>
#include <wininet.h>

#include <cctype>

namespace {

bool EqualsIgnoringCase(const std::string& left, const std::string& right) {
    if (left.size() != right.size()) return false;
    for (size_t index = 0; index < left.size(); ++index) {
        // The cast to unsigned char keeps tolower defined for bytes above 127.
        if (std::tolower(static_cast<unsigned char>(left[index])) !=
            std::tolower(static_cast<unsigned char>(right[index])))
            return false;
    }
    return true;
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    // Text that is all blanks gives an empty string.
    if (first == std::string::npos) return std::string();
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// "host", "host:port", "[v6]:port", with an optional "scheme://" in front.
bool SplitHostAndPort(std::string address, std::string* host, int* port) {
    const size_t schemeEnd = address.find("://");
    if (schemeEnd != std::string::npos) address.erase(0, schemeEnd + 3);
    while (!address.empty() && address.back() == '/') address.pop_back();
    size_t colon = std::string::npos;
    // For a bracketed IPv6 host, only a colon right after ']' starts the port, and the host keeps
    // its brackets: "[::1]:3128" gives "[::1]" and 3128. A missing ']' fails.
    if (!address.empty() && address[0] == '[') {
        const size_t close = address.find(']');
        if (close == std::string::npos) return false;
        if (close + 1 < address.size() && address[close + 1] == ':') colon = close + 1;
    } else {
        // The first colon splits: "h:1:2" gives host "h", and the digits "1:2" are not valid, so
        // the port is 0.
        colon = address.find(':');
    }
    *host = address.substr(0, colon);
    *port = 0;
    if (colon != std::string::npos) {
        const std::string digits = address.substr(colon + 1);
        long value = 0;
        // At most five digits, so the long cannot overflow. Non-digits, or values above 65535 such
        // as "99999", leave port 0, but the result can still be true.
        bool valid = !digits.empty() && digits.size() <= 5;
        for (char c : digits) {
            if (c < '0' || c > '9') { valid = false; break; }
            value = value * 10 + (c - '0');
        }
        if (valid && value <= 65535) *port = static_cast<int>(value);
    }
    // An address with no host, such as ":8080", fails.
    return !host->empty();
}

}  // namespace

bool ReadSystemProxyServer(std::string* serverText) {
    serverText->clear();
    INTERNET_PER_CONN_OPTIONA options[5] = {};
    options[0].dwOption = INTERNET_PER_CONN_AUTOCONFIG_URL;
    options[1].dwOption = INTERNET_PER_CONN_AUTODISCOVERY_FLAGS;
    options[2].dwOption = INTERNET_PER_CONN_FLAGS;
    options[3].dwOption = INTERNET_PER_CONN_PROXY_BYPASS;
    options[4].dwOption = INTERNET_PER_CONN_PROXY_SERVER;
    INTERNET_PER_CONN_OPTION_LISTA list = {};
    list.dwSize = sizeof list;
    list.pszConnection = nullptr;  // the default connection
    list.dwOptionCount = 5;
    list.pOptions = options;
    DWORD size = sizeof list;
    // One call fills all five options; their texts are allocated by WinINet.
    if (!InternetQueryOptionA(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, &size)) return false;

    // Index 2 is the connection flags; the server text is copied only when they include a proxy.
    const bool useProxy = (options[2].Value.dwValue & PROXY_TYPE_PROXY) != 0;
    if (useProxy && options[4].Value.pszValue) *serverText = options[4].Value.pszValue;
    // WinINet hands out the texts; they are ours to free.
    for (int index : {0, 3, 4}) {
        if (options[index].Value.pszValue) GlobalFree(options[index].Value.pszValue);
    }
    return !serverText->empty();
}

bool ProxyForScheme(const std::string& serverText, const std::string& scheme, std::string* host, int* port) {
    host->clear();
    *port = 0;
    std::string fallback;
    size_t start = 0;
    // The <= keeps the last entry when the text does not end in a separator. For example,
    // "http=a:80;https=b:443" with scheme "https" gives host "b" and port 443.
    while (start <= serverText.size()) {
        size_t end = serverText.find_first_of("; \t", start);
        if (end == std::string::npos) end = serverText.size();
        const std::string entry = Trimmed(serverText.substr(start, end - start));
        start = end + 1;
        if (entry.empty()) continue;
        const size_t equals = entry.find('=');
        // An entry without "scheme=" serves every scheme.
        if (equals == std::string::npos) {
            // Only the first entry without a scheme is kept, and a matching scheme anywhere in the
            // text wins over it: "a:80 https=b" for "https" gives "b".
            if (fallback.empty()) fallback = entry;
            continue;
        }
        // The first matching entry decides: its parse result is returned as it is, without trying
        // the fallback.
        if (EqualsIgnoringCase(Trimmed(entry.substr(0, equals)), scheme))
            return SplitHostAndPort(Trimmed(entry.substr(equals + 1)), host, port);
    }
    if (!fallback.empty()) return SplitHostAndPort(fallback, host, port);
    return false;
}
