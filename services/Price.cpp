/*
 * Converts yuan text to whole fen and back. PriceFen accepts only digits with an optional one- or
 * two-digit fraction after a single dot. YuanText formats any int64, negatives included, with
 * exactly two decimals.
 */
#include "Price.h"

#include <algorithm>

std::optional<std::int64_t> PriceFen(std::string_view yuan)
{
    const std::size_t dot = yuan.find('.');
    const std::string_view whole = yuan.substr(0, dot);
    const std::string_view part = dot == std::string_view::npos ? std::string_view() : yuan.substr(dot + 1);
    const auto digits = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (whole.empty() || whole.size() > 12 || !digits(whole) || part.size() > 2 || !digits(part) ||
        (dot != std::string_view::npos && part.empty()))
        return std::nullopt;
    std::int64_t fen = 0;
    for (char c : whole)
        fen = fen * 10 + (c - '0');
    fen *= 100;
    if (!part.empty())
        fen += (part[0] - '0') * 10 + (part.size() > 1 ? part[1] - '0' : 0);
    return fen;
}

std::string YuanText(std::int64_t fen)
{
    const bool negative = fen < 0;
    // Negating in unsigned arithmetic keeps INT64_MIN from overflowing.
    const std::uint64_t v = negative ? 0 - static_cast<std::uint64_t>(fen) : static_cast<std::uint64_t>(fen);
    std::string cents = std::to_string(v % 100);
    if (cents.size() < 2)
        cents.insert(0, "0");
    return (negative ? "-" : "") + std::to_string(v / 100) + "." + cents;
}
