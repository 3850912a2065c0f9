// docs/emblem_dtc.doc against the C header: in the platform's autodoc
// layout, and every public name of the header documented where a program
// looks for it, no name documented that the header lacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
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

// The words of the text (letters, digits and _) that begin with prefix and
// follow lead.
std::set<std::string> Words(const std::string &text, const std::string &lead, const std::string &prefix)
{
    std::set<std::string> words;
    auto inWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (size_t at = 0; (at = text.find(lead + prefix, at)) != std::string::npos; at++) {
        const size_t start = at + lead.size();
        if (lead.empty() && start > 0 && inWord(text[start - 1]))
            continue;
        size_t end = start;
        while (end < text.size() && inWord(text[end]))
            end++;
        words.insert(text.substr(start, end - start));
    }
    return words;
}

// The text of a tag's entry: from its line to the next tag's, or the next
// section's.
std::string TagEntry(const std::string &body, const std::string &name)
{
    const size_t at = body.find("\n       " + name + " (");
    if (at == std::string::npos)
        return "";
    size_t end = at + 1;
    while ((end = body.find('\n', end)) != std::string::npos) {
        const std::string rest = body.substr(end + 1, 14);
        if (rest.rfind("       EMBLEM", 0) == 0 || (rest.size() > 3 && rest.rfind("   ", 0) == 0 && std::isupper(static_cast<unsigned char>(rest[3]))))
            break;
        end++;
    }
    return body.substr(at, end == std::string::npos ? std::string::npos : end - at);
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
    std::set<std::string> defined;
    for (const std::string &word : Words(header, "#define ", "EMBLEM"))
        if (word.find('_') != std::string::npos && word.find("_H") != word.size() - 2)
            defined.insert(word);
    const std::set<std::string> records = Words(header, "\nstruct ", "Emblem");
    const std::set<std::string> documented = Words(doc, "", "EMBLEM");
    ASSERT_GT(defined.size(), 60u);
    for (const std::string &name : defined) {
        if (name.size() > 6 && name.compare(name.size() - 6, 6, "_Dummy") == 0)
            continue;
        EXPECT_TRUE(documented.count(name)) << name << " is not documented";
        if (name.rfind("EMBLEMA_", 0) == 0) {
            EXPECT_NE(TagEntry(datatype, name).find("Applicability is ("), std::string::npos)
                << name << ": no tag entry with its applicability";
        }
        if (name.rfind("EMBLEMW_", 0) == 0) {
            EXPECT_NE(write.find("\n       " + name + " ("), std::string::npos) << name << ": not in DTM_WRITE";
        }
        if (name.rfind("EMBLEMWC_", 0) == 0) {
            EXPECT_TRUE(Words(body("EMBLEMWC_Causes"), "", "EMBLEMWC_").count(name)) << name;
        }
        if (name.rfind("EMBLEMIC_", 0) == 0) {
            EXPECT_TRUE(Words(body("EMBLEMIC_Causes"), "", "EMBLEMIC_").count(name)) << name;
        }
    }
    for (const std::string &record : records)
        EXPECT_NE(body("--records--").find("struct " + record + "\n"), std::string::npos) << record;

    // And nothing documented that the header does not have.
    for (const std::string &name : documented) {
        if (name.find('_') != std::string::npos && name.back() != '_' && name != "EMBLEMIC_Causes" && name != "EMBLEMWC_Causes") {
            EXPECT_TRUE(defined.count(name)) << name << " is documented but not in the header";
        }
    }
}

}  // namespace
