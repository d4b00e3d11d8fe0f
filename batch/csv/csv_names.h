// The texts a table's answer is made of by default, each written here only.
#pragma once

#include <string>

inline constexpr char kDefaultKappaName[] = "kappa";
inline constexpr char kDefaultTemptName[] = "tempt";
inline constexpr char kDefaultT50Header[] = "t50";
// UTF-8's byte-order mark: taken off the input, given back before the answers.
inline constexpr char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";

// The header of the column t50_kind, after the t50 column as named.
inline std::string KindHeader(const std::string& t50Header) { return t50Header + "_kind"; }
