// Several files, folders and patterns as one table.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/files/joined_files.h"
#include "tests/support/arrow_values.h"

namespace numera::testing {
namespace {

TEST_F(JoinedFiles, AreReadInTheOrderInWhichTheyAreNamed) {
  write("a.csv", "n\n1\n2\n");
  write("b.csv", "n\n3\n");
  expect({"b.csv", "a.csv", "b.csv"}, *table_of({{"n", kInts, "[3, 1, 2, 3]"}}));
}

TEST_F(JoinedFiles, OfAFolderAreReadInTheOrderOfTheirPathsWithoutHiddenOnes) {
  write("rows/b/1.csv", "n\n3\n");
  write("rows/a.csv", "n\n1\n");
  write("rows/b.csv", "n\n2\n");
  for (const char* name : {"rows/_SUCCESS", "rows/.part", "rows/_temporary/c.csv"})
    write(name, "x");
  for (const char* name : {"rows", "rows/", "rows//"}) {
    SCOPED_TRACE(name);
    expect({name}, *table_of({{"n", kInts, "[1, 2, 3]"}}));
  }
}

TEST_F(JoinedFiles, OfAPatternAreThoseThatMatchAndThoseBelowFoldersThatMatch) {
  for (const char* name : {"1", "2", "3"}) {
    write(std::string("rows/") + name + ".csv", std::string("n\n") + name + "\n");
  }
  write("rows/4.txt", "n\n4\n");
  write("more/5.csv", "n\n5\n");
  expect({"rows/*.csv"}, *table_of({{"n", kInts, "[1, 2, 3]"}}));
  expect({"rows/?.*"}, *table_of({{"n", kInts, "[1, 2, 3, 4]"}}));
  expect({"*/*.csv"}, *table_of({{"n", kInts, "[5, 1, 2, 3]"}}));
  expect({"mo*"}, *table_of({{"n", kInts, "[5]"}}));
  expect({"rows/2.csv", "more/*"}, *table_of({{"n", kInts, "[2, 5]"}}));
}

TEST_F(JoinedFiles, OfARelativePatternLieInTheCurrentFolder) {
  write("a.csv", "n\n1\n");
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(folder_.path(""));
  const auto table = read_table("*.csv");
  const auto refusal = read_table("[ab].*");
  std::filesystem::current_path(before);
  ASSERT_TRUE(table.ok()) << table.status();
  EXPECT_TRUE((*table)->Equals(*table_of({{"n", kInts, "[1]"}}))) << (*table)->ToString();
  EXPECT_EQ(refusal.status().ToString(), "IOError: no file matches it");
}

TEST_F(JoinedFiles, MayHaveWildcardsInTheirNames) {
  write("a*.csv", "n\n1\n");
  write("ab.csv", "n\n2\n");
  expect({"a*.csv"}, *table_of({{"n", kInts, "[1]"}}));
}

TEST_F(JoinedFiles, AreFoundByAUri) {
  write("rows/a b.csv", "n\n1\n");
  for (const char* name : {"/rows", "/rows/a%20b.csv"}) {
    SCOPED_TRACE(name);
    std::string folder = folder_.path("");
    folder.pop_back();
    const auto table = read_table("file://" + folder + name);
    ASSERT_TRUE(table.ok()) << table.status();
    EXPECT_TRUE((*table)->Equals(*table_of({{"n", kInts, "[1]"}})));
  }
  EXPECT_EQ(read_table("nowhere://rows.csv").status().ToString(),
            "Invalid: Unrecognized filesystem type in URI: nowhere://rows.csv");
}

TEST_F(JoinedFiles, AreNamedWithoutThePasswordOfAUri) {
  const std::string uri = "mock://user:secret@host/rows.csv";
  EXPECT_EQ(files::open_source({uri, uri}).status().ToString(),
            "IOError: mock://host/rows.csv: there is no such file");
}

TEST_F(JoinedFiles, GetNullsWhereTheyLackAColumn) {
  write("1.csv", "a,b\n1,x\n");
  write("2.csv", "c,a\n2.5,2\n");
  expect({"1.csv", "2.csv"}, *table_of({{"a", kInts, "[1, 2]"},
                                        {"b", ::arrow::utf8(), R"(["x", null])"},
                                        {"c", ::arrow::float64(), "[null, 2.5]"}}));
}

TEST_F(JoinedFiles, MayHaveNullsInAColumnThatAllowsNoneInItsFile) {
  const auto strict = ::arrow::schema({::arrow::field("a", kInts, false)});
  for (const char* name : {"1.arrow", "3.arrow"}) {
    write(name, *::arrow::Table::Make(strict, {ArrowArray(kInts, "[1]")}));
  }
  write("2.csv", "b\n2\n");
  const auto expected = [](const char* a, const char* b) {
    return table_of({{"a", kInts, a}, {"b", kInts, b}});
  };
  expect({"1.arrow", "2.csv"}, *expected("[1, null]", "[null, 2]"));
  expect({"2.csv", "3.arrow"},
         *expected("[null, 1]", "[2, null]")->SelectColumns({1, 0}).ValueOrDie());
}

TEST_F(JoinedFiles, TakeTheWiderTypeOfAColumn) {
  struct Case {
    std::shared_ptr<::arrow::DataType> one, other, both;
    const char* values;
  };
  const Case cases[] = {
      {::arrow::null(), ::arrow::int8(), ::arrow::int8(), "[null]"},
      {::arrow::int8(), ::arrow::int64(), ::arrow::int64(), "[1]"},
      {::arrow::uint8(), ::arrow::int16(), ::arrow::int16(), "[1]"},
      {::arrow::int64(), ::arrow::float64(), ::arrow::float64(), "[1]"},
      {::arrow::float32(), ::arrow::float64(), ::arrow::float64(), "[1.5]"},
      {::arrow::utf8(), ::arrow::large_utf8(), ::arrow::large_utf8(), R"(["x"])"},
      {::arrow::timestamp(::arrow::TimeUnit::SECOND), ::arrow::timestamp(::arrow::TimeUnit::MILLI),
       ::arrow::timestamp(::arrow::TimeUnit::MILLI), "[0]"},
      {::arrow::list(::arrow::int8()), ::arrow::large_list(::arrow::int8()),
       ::arrow::large_list(::arrow::int8()), "[[1]]"},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.one->ToString() + " and " + one.other->ToString());
    const std::string values(one.values);
    const std::string inside = values.substr(1, values.size() - 2);
    const std::string twice = std::string("[").append(inside).append(", ").append(inside) + "]";
    write("1.arrow", *table_of({{"a", one.one, one.values}}));
    write("2.arrow", *table_of({{"a", one.other, one.values}}));
    for (const auto& names : {std::vector<std::string>{"1.arrow", "2.arrow"},
                              std::vector<std::string>{"2.arrow", "1.arrow"}}) {
      expect(names, *table_of({{"a", one.both, twice}}));
    }
  }
}

TEST_F(JoinedFiles, AreRefusedWhereTypesDiffer) {
  write("1.csv", "a,b\n1,x\n");
  write("2.csv", "a,b\nx,y\n");
  expect_refused(
      {"1.csv", "2.csv"},
      "Invalid: /2.csv: column 'a': found type string, and int64 in the files before it");
}

TEST_F(JoinedFiles, MayDifferInColumnsThatAreNotAskedFor) {
  write("1.csv", "a,b,c,c\n1,x,1,1\n");
  write("2.csv", "a,b,c\nx,y,1\n");
  expect({"1.csv", "2.csv"}, *table_of({{"b", ::arrow::utf8(), R"(["x", "y"])"}}),
         {.columns = {"b"}});
}

TEST_F(JoinedFiles, AreRefusedWhereAWiderTypeLosesAValue) {
  write("1.csv", "a\n0.5\n");
  write("2.csv", "a\n9007199254740993\n");
  expect_refused({"1.csv", "2.csv"},
                 "Invalid: /2.csv: column 'a': Integer value 9007199254740993 not in range: "
                 "-9007199254740992 to 9007199254740992");
}

TEST_F(JoinedFiles, MayHaveColumnsOfOneNameIfTheirSchemasAreEqual) {
  write("1.csv", "a,a\n1,2\n");
  write("2.csv", "a,a\n3,4\n");
  write("3.csv", "b\n5\n");
  expect({"1.csv", "2.csv"}, *table_of({{"a", kInts, "[1, 3]"}, {"a", kInts, "[2, 4]"}}));
  expect_refused({"1.csv", "3.csv"},
                 "Invalid: /1.csv: 2 columns have the name 'a', so that they cannot be joined with "
                 "other files");
}

TEST_F(JoinedFiles, GiveTheColumnsAskedForInTheirOrder) {
  write("1.csv", "a,b\n1,x\n");
  write("2.csv", "c,a\ny,2\n");
  expect({"1.csv", "2.csv"},
         *table_of({{"c", ::arrow::utf8(), R"([null, "y"])"}, {"a", kInts, "[1, 2]"}}),
         {.columns = {"c", "a"}});
  expect_refused({"1.csv", "2.csv"}, "Invalid: there is no column 'd'", {.columns = {"d"}});
}

TEST_F(JoinedFiles, NameTheFileThatIsRefused) {
  write("rows/1.csv", "n\n1\n");
  write("rows/2.csv", "");
  expect_refused({"rows"}, "Invalid: /rows/2.csv: it is empty");
  expect_refused({"rows/1.csv", "none.csv"},
                 "IOError: /none.csv: No such file or directory. "
                 "Detail: [errno 2] No such file or directory");
  expect_refused({"rows/1.csv", "*.txt"}, "IOError: /*.txt: no file matches it");
  expect_refused({}, "Invalid: no file is named");
}

TEST_F(JoinedFiles, AreRefusedIfAFolderHasNone) {
  std::filesystem::create_directory(folder_.path("empty"));
  expect_refused({"empty"}, "IOError: it is a folder without files");
}

TEST_F(JoinedFiles, AreRefusedIfOneChangedAfterItWasOpened) {
  write("1.csv", "n\n1\n");
  const std::string second = write("2.csv", "n\n2\n");
  const auto source = files::open_source(paths({"1.csv", "2.csv"})).ValueOrDie();
  write_text(second, "n\nx\n");
  EXPECT_EQ(source->Next().ValueOrDie()->num_rows(), 1);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(source->Next().status().ToString(),
              "IOError: " + second + ": it changed while it was read");
  }
}

/// The rows that are left would look like a whole file.
TEST_F(JoinedFiles, AreRefusedIfOneLostRowsBeforeItWasReached) {
  write("1.csv", "n\n1\n");
  const std::string second = write("2.csv", "n\n2\n3\n");
  const auto source = files::open_source(paths({"1.csv", "2.csv"})).ValueOrDie();
  write_text(second, "n\n2\n");
  EXPECT_EQ(source->Next().ValueOrDie()->num_rows(), 1);
  EXPECT_EQ(source->Next().status().ToString(),
            "IOError: " + second + ": it changed while it was read");
}

TEST_F(JoinedFiles, CountRowsIfAllOfThemDoAndChunksOfAll) {
  write("a/1.csv", "n\n1\n");
  write("a/2.csv", "n\n2\n");
  write_parquet(folder_.path("1.parquet"), *table_of({{"n", kInts, "[1, 2, 3]"}}), 2);
  const auto both = paths({"1.parquet", "1.parquet"});
  EXPECT_EQ(files::open_source(both).ValueOrDie()->rows(), 6);
  EXPECT_EQ(files::open_source(paths({"1.parquet", "a"})).ValueOrDie()->rows(), std::nullopt);
  const auto source = files::open_source(both).ValueOrDie();
  ASSERT_TRUE(source->ToTable().ok());
  EXPECT_EQ(source->chunks(), 4);
}

TEST_F(JoinedFiles, GiveNothingOnceTheyAreClosed) {
  write("1.csv", "n\n1\n2\n");
  const auto source = files::open_source(paths({"1.csv", "1.csv"}), {.batch_rows = 1}).ValueOrDie();
  EXPECT_EQ(source->Next().ValueOrDie()->num_rows(), 1);
  ASSERT_TRUE(source->Close().ok());
  EXPECT_EQ(source->Next().status().ToString(), "Invalid: it was closed");
}

}  // namespace
}  // namespace numera::testing
