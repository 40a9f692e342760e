// Where the reader's complaints point. The asset tool refuses a broken
// title.json with "file:line: message", and the line must be the one to fix:
// each case is a real error of parseLayout on a small file, with the line it
// has to name.
#include <gtest/gtest.h>

#include <string>

#include "TitleLayout/TitleLayout.h"

namespace {

using TitleBackground::errorLine;
using TitleBackground::Layout;
using TitleBackground::parseLayout;

struct Case {
  const char* what;
  const char* json;
  int line;
};

const Case kCases[] = {
    {"a syntax error", "{\n  \"base\": \"as_is\",\n  \"layers\": [,]\n}\n", 3},
    {"a bad base", "{\n  \"base\": \"tiled\",\n  \"layers\": []\n}\n", 2},
    {"an unknown field at the top, after the layers",
     "{\n  \"base\": \"as_is\",\n  \"layers\": [],\n  \"colour\": 3\n}\n", 4},
    {"a layer that is not an object", "{\"base\": \"as_is\", \"layers\": [\n  {\"kind\": \"sprite\", \"frame\": \"a\", "
     "\"at\": [\"left\", 0, \"top\", 0]},\n  7\n]}\n", 3},
    {"a member of the second layer",
     "{\"base\": \"as_is\", \"layers\": [\n"
     "  {\"kind\": \"loop\", \"frame\": \"a\", \"speed\": [1, 1], \"gap\": [0, 0]},\n"
     "  {\"kind\": \"loop\", \"frame\": \"a\",\n"
     "   \"speed\": [1, \"fast\"], \"gap\": [0, 0]}\n"
     "]}\n",
     4},
    {"an unknown field of an item",
     "{\"base\": \"as_is\", \"layers\": [\n"
     "  {\"kind\": \"sprite\", \"items\": [\n"
     "    {\"frame\": \"a\", \"at\": [\"left\", 0, \"top\", 0]},\n"
     "    {\"frame\": \"b\", \"at\": [\"left\", 0, \"top\", 0],\n"
     "     \"rotate\": 5}\n"
     "  ]}\n"
     "]}\n",
     5},
    {"a member missing from an item: the item's line",
     "{\"base\": \"as_is\", \"layers\": [\n"
     "  {\"kind\": \"sprite\", \"items\": [\n"
     "    {\"frame\": \"a\", \"at\": [\"left\", 0, \"top\", 0]},\n"
     "    {\"frame\": \"b\"}\n"
     "  ]}\n"
     "]}\n",
     4},
    {"a member an item takes from its layer: the layer's line",
     "{\"base\": \"as_is\", \"layers\": [\n"
     "  {\"kind\": \"bob\", \"frame\": \"a\",\n"
     "   \"by\": \"up\", \"items\": [\n"
     "    {\"at\": [\"left\", 0, \"top\", 0]}\n"
     "  ]}\n"
     "]}\n",
     3},
    {"a name written twice: the reader keeps the last",
     "{\"base\": \"as_is\", \"layers\": [\n"
     "  {\"kind\": \"twinkles\", \"frame\": \"a\",\n"
     "   \"spacing\": 120,\n"
     "   \"spacing\": 4}\n"
     "]}\n",
     4},
    {"not an object at all", "\n\n[1, 2]\n", 1},
    {"a number beyond a double",
     "{\"base\": \"as_is\", \"layers\": [\n"
     "  {\"kind\": \"twinkles\", \"frame\": \"1e999\",\n"
     "   \"spacing\": 1e999}\n"
     "]}\n",
     3},
};

TEST(TitleLayoutErrorLine, NamesTheLineToFix) {
  for (const Case& c : kCases) {
    Layout layout;
    std::string error;
    ASSERT_FALSE(parseLayout(c.json, layout, error)) << c.what;
    EXPECT_EQ(errorLine(c.json, error), c.line) << c.what << ": " << error;
  }
}

// A message naming a place the text does not have (a file changed since it
// was read, a hand-made message) still gives a line of the file.
TEST(TitleLayoutErrorLine, StaysInsideTheFileForAnyMessage) {
  const std::string json = "{\"base\": \"as_is\",\n \"layers\": []}\n";
  for (const char* error : {"", ": ", "layers[9].items[3].by: expected a number", "layers[x]: what",
                            "not JSON: syntax error at line 99 near: ", "not JSON: syntax error at line 0 near: ",
                            "title: unknown field \"", "layers[99999999999999999999]: expected an object"}) {
    const int line = errorLine(json, error);
    EXPECT_GE(line, 1) << error;
    EXPECT_LE(line, 3) << error;
  }
}

}  // namespace

namespace {

// Numbers the title could not use: a z beyond an int or a fraction of one
// (it would be cut to another z, or be undefined), and sizes, places and
// speeds beyond what a float holds (they would reach the screen as infinity).
// Each is refused with its member named, like any other mistake.
TEST(TitleLayoutReader, RefusesNumbersTheTitleCannotUse) {
  const std::string sprite = "{\"kind\": \"sprite\", \"frame\": \"a\", \"at\": [\"left\", 0, \"top\", 0]";
  const struct {
    std::string layer;
    const char* names;
  } cases[] = {
      {sprite + ", \"z\": 1e300}", "layers[0].z"},
      {sprite + ", \"z\": -3000000000}", "layers[0].z"},
      {sprite + ", \"z\": 2.5}", "layers[0].z"},
      {sprite + ", \"scale\": 1e39}", "layers[0].scale"},
      {sprite + ", \"rotation\": -1e300}", "layers[0].rotation"},
      {sprite + ", \"anchor\": [0.5, 1e300]}", "layers[0].anchor"},
      {"{\"kind\": \"sprite\", \"frame\": \"a\", \"at\": [\"left\", 1e300, \"top\", 0]}", "layers[0].at"},
      {"{\"kind\": \"conveyor\", \"frame\": \"a\", \"at\": [\"left\", 0, \"top\", 0], \"speed\": 1e300, \"by\": [1, 0]}",
       "layers[0].speed"},
      {"{\"kind\": \"fallers\", \"frames\": [\"a\"], \"count\": 3, \"scale\": 1, \"fall\": [32, 1e300], \"spin\": 15}",
       "layers[0].fall"},
  };
  for (const auto& c : cases) {
    const std::string json = "{\"base\": \"as_is\", \"layers\": [" + c.layer + "]}";
    Layout layout;
    std::string error;
    EXPECT_FALSE(parseLayout(json, layout, error)) << json;
    EXPECT_EQ(error.rfind(std::string(c.names) + ":", 0), 0u) << error;
    EXPECT_TRUE(layout.layers.empty());
  }
  // The largest of each still reads.
  Layout layout;
  std::string error;
  EXPECT_TRUE(parseLayout("{\"base\": \"as_is\", \"layers\": [" + sprite +
                              ", \"z\": -10000, \"scale\": 1000000, \"rotation\": -1000000}]}",
                          layout, error))
      << error;
}

}  // namespace
