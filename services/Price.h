#pragma once
// Prices as the platform writes them ("12.50" yuan) and as whole fen.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// "12.5", "12.50", "12" in fen; nothing for any other text (signs, letters,
// more than two decimals, more than 12 digits of yuan).
std::optional<std::int64_t> PriceFen(std::string_view yuan);
// "12.50".
std::string YuanText(std::int64_t fen);
