// docs/emblem_dtc.doc against the C header: in the platform's autodoc
// layout, and every public name of the header documented where a program
// looks for it, no name documented that the header lacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::set<std::string> Words(const std::string &text, const std::regex &pattern)
{
    std::set<std::string> words;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
        words.insert((*it)[1].str());
    return words;
}

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

struct Autodoc {
    std::vector<std::string> contents;
    std::vector<std::pair<std::string, std::string>> entries;  // name, body
};

// The table of contents, then one page an entry, each begun by a form feed.
Autodoc Parse(const std::string &doc)
{
    Autodoc parsed;
    std::vector<std::string> pages;
    std::string::size_type at = 0;
    for (std::string::size_type feed; (feed = doc.find('\f', at)) != std::string::npos; at = feed + 1)
        pages.push_back(doc.substr(at, feed - at));
    EXPECT_EQ(at, doc.size()) << "the last page ends with a form feed";
    EXPECT_FALSE(pages.empty());
    std::istringstream contents(pages.empty() ? "" : pages[0]);
    std::string line;
    std::getline(contents, line);
    EXPECT_EQ(line, "TABLE OF CONTENTS");
    std::getline(contents, line);
    EXPECT_EQ(line, "");
    while (std::getline(contents, line))
        parsed.contents.push_back(line);
    for (size_t i = 1; i < pages.size(); i++) {
        const std::string head = pages[i].substr(0, pages[i].find('\n'));
        const std::string name = head.substr(0, head.find(' '));
        EXPECT_EQ(head.substr(head.rfind(' ') + 1), name) << "the name left and right: " << head;
        parsed.entries.emplace_back(name, pages[i]);
    }
    return parsed;
}

TEST(AutodocTest, ItIsInThePlatformsLayoutAndDocumentsEveryPublicName)
{
    const std::string doc = ReadText(EMBLEM_SOURCE_DIR "/docs/emblem_dtc.doc");
    const std::string header = ReadText(EMBLEM_SOURCE_DIR "/include/datatypes/emblemclass.h");
    ASSERT_FALSE(doc.empty());
    ASSERT_FALSE(header.empty());

    std::istringstream lines(doc);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        number++;
        line.erase(std::remove(line.begin(), line.end(), '\f'), line.end());
        EXPECT_LE(line.size(), 78u) << "line " << number << ": " << line;
        EXPECT_EQ(line.find('\t'), std::string::npos) << "line " << number;
    }

    const Autodoc parsed = Parse(doc);
    std::vector<std::string> sorted = parsed.contents;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return Lower(a) < Lower(b); });
    EXPECT_EQ(parsed.contents, sorted) << "sorted without regard to case";
    std::vector<std::string> names;
    for (const auto &[name, body] : parsed.entries)
        names.push_back(name);
    EXPECT_EQ(names, parsed.contents) << "one page for each entry of the contents, in their order";

    auto body = [&](const std::string &name) {
        for (const auto &[entry, text] : parsed.entries)
            if (entry == "emblem.datatype/" + name)
                return text;
        ADD_FAILURE() << "no entry " << name;
        return std::string();
    };
    const std::string datatype = body("--datatype--"), write = body("DTM_WRITE");
    for (const char *section : {"\n   FUNCTION\n", "\n   METHODS\n", "\n   TAGS\n"})
        EXPECT_NE(datatype.find(section), std::string::npos) << section;

    // Each name a program uses, where it looks for it.
    const std::set<std::string> defined = Words(header, std::regex(R"(#define (EMBLEM[A-Za-z0-9]*_[A-Za-z0-9]+))"));
    const std::set<std::string> records = Words(header, std::regex(R"(\nstruct (Emblem[A-Za-z]+))"));
    ASSERT_GT(defined.size(), 60u);
    for (const std::string &name : defined) {
        if (name.size() > 6 && name.compare(name.size() - 6, 6, "_Dummy") == 0)
            continue;
        const std::regex word("\\b" + name + "\\b");
        EXPECT_TRUE(std::regex_search(doc, word)) << name << " is not documented";
        if (name.rfind("EMBLEMA_", 0) == 0) {
            const std::regex tag("\n       " + name + " \\([^)]*\\) --[^\f]*?Applicability is \\([ISG]+\\)");
            EXPECT_TRUE(std::regex_search(datatype, tag)) << name << ": no tag entry with its applicability";
        }
        if (name.rfind("EMBLEMW_", 0) == 0) {
            EXPECT_TRUE(std::regex_search(write, std::regex("\n       " + name + " \\("))) << name << ": not in DTM_WRITE";
        }
        if (name.rfind("EMBLEMWC_", 0) == 0) {
            EXPECT_TRUE(std::regex_search(body("EMBLEMWC_Causes"), word)) << name;
        }
        if (name.rfind("EMBLEMIC_", 0) == 0) {
            EXPECT_TRUE(std::regex_search(body("EMBLEMIC_Causes"), word)) << name;
        }
    }
    for (const std::string &record : records)
        EXPECT_NE(body("--records--").find("struct " + record + "\n"), std::string::npos) << record;

    // And nothing documented that the header does not have.
    const std::set<std::string> used =
        Words(doc, std::regex(R"(\b(EMBLEM(?:A|W|WC|IC|PF|FAM|PROFILE|DF)_[A-Za-z0-9]+)\b)"));
    for (const std::string &name : used) {
        if (name != "EMBLEMIC_Causes" && name != "EMBLEMWC_Causes") {
            EXPECT_TRUE(defined.count(name)) << name << " is documented but not in the header";
        }
    }
}

}  // namespace
