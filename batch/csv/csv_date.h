// A cell that holds a date as spreadsheets and databases write one: ISO
// (2024-01-15, 2024/01/15), day first with points (15.01.2024), or with
// slashes either way round (15/01/2024, 1/15/2024). Never a number: it is
// named, so that a date column taken for kappa or tempt says so.
#pragma once

#include <string>
#include <string_view>

bool IsDate(std::string_view content);

// The day a date shows, as "15 January 2024", where it is clear: empty for
// 01/02/2024, which is 1 February or January 2 as the writer's locale had it.
std::string DateShown(std::string_view content);
