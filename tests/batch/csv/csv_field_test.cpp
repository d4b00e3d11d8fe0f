#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "batch/csv/csv_field.h"

namespace {

// The quote rule on the fields of a row: a quote opens a field at its start
// only (blanks before it allowed), keeps separators and doubled quotes in,
// and what follows its close up to the separator stays in the field.
TEST(CsvField, AQuoteOpensAFieldOnlyAtItsStart) {
  struct Case {
    const char* row;
    std::vector<std::string> fields;
  } const cases[] = {
      {"", {""}},
      {"1,2", {"1", "2"}},
      {",", {"", ""}},
      {"\"1,5\",2", {"\"1,5\"", "2"}},
      {"  \"a,b\" ,c", {"  \"a,b\" ", "c"}},
      {"\"say \"\"hi\"\", ok\",3", {"\"say \"\"hi\"\", ok\"", "3"}},
      {"a\"b,c\"d", {"a\"b", "c\"d"}},            // inside a field: a character
      {"\"a\"b\"c,d", {"\"a\"b\"c", "d"}},        // after the close: the field's own
      {"\"open,to the end", {"\"open,to the end"}},
      {"\"\",\"\"", {"\"\"", "\"\""}},
      {"x ,\"", {"x ", "\""}},
  };
  std::vector<std::string_view> fields;
  for (const Case& c : cases) {
    SplitAllFields(c.row, ',', &fields);
    EXPECT_EQ(std::vector<std::string>(fields.begin(), fields.end()), c.fields) << c.row;
  }
  SplitAllFields("\"1;5\";2\t3", ';', &fields);
  EXPECT_EQ(fields.size(), 2u);
}

}  // namespace
