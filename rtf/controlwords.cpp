/*
 * Tells what a control word means, through a hash table built once and only read afterwards. While
 * reading a word the caller folds its bytes through wordHashStep; lookUp takes that hash, finishes
 * it and probes the table until it meets the name or a free slot. The table's own words are hashed
 * with the same steps, and the two must stay alike or known words would no longer be found. Names
 * are views of string literals, so no text is copied.
 */
#include "rtf/controlwords.h"

#include <QFont>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

namespace rtf {
namespace {

// Destinations whose content is not text of the document: metadata, pictures
// and objects, headers and footers, notes, field instructions (their results
// are shown), drawing shapes, and the fallback for readers without nested
// tables (the nested cells themselves are read).
constexpr std::string_view skippedDestinations =
    "stylesheet info pict object objdata header headerl headerr headerf footer "
    "footerl footerr footerf fldinst footnote annotation atnid atnauthor xe tc txe "
    "rxe bkmkstart bkmkend themedata colorschememapping datastore latentstyles "
    "revtbl rsidtbl generator filetbl pn pntxta pntxtb nonshppict shp shpinst sp sn sv "
    "do ftnsep ftnsepc ftncn aftnsep aftnsepc aftncn template userprops docvar xmlnstbl "
    "mmathPr pgdsctbl private protusertbl background fchars lchars author buptim comment "
    "creatim doccomm hlinkbase keywords operator printim revtim subject title company "
    "category manager wgrffmtfilter pgptbl password passwordhash blipuid picprop "
    "nonesttables listname listpicture";

// Words that change nothing shown but must count as known, so that "\*" before
// them skips nothing: styles, the font ranges of mixed scripts, and the
// properties of nested table rows (a writer may have put cell text among them).
constexpr std::string_view ignoredWords =
    "cs ds ts loch hich dbch ltrch rtlch nesttableprops listtemplateid listhybrid "
    "listsimple listrestarthdn leveljc leveljcn levelspace levelindent levelold "
    "levelprev levelprevspace leveltemplateid";

// Looked up for every control word of a file, so kept simple and flat: open
// addressing over a power-of-two array, with a hash of a few operations a byte.
class Table
{
public:
    // Words are added in the order given, which matters if a name occurs twice: the first one
    // stays.
    Table(std::initializer_list<std::pair<std::string_view, WordInfo>> words)
    {
        for (const auto &[name, info] : words)
            add(name, info);
    }

    // Linear probing: from its hashed slot a word moves on to the first free one. A name already
    // present is left with its first meaning. At least one slot must stay free, or this loop and
    // the one in find would never end on a new word.
    void add(std::string_view name, WordInfo info)
    {
        std::size_t slot = hash(name) & mask;
        while (!m_slots[slot].name.empty() && m_slots[slot].name != name)
            slot = (slot + 1) & mask;
        if (m_slots[slot].name.empty())
            m_slots[slot] = {name, info};
    }

    // Gives every word of a space-separated list the same meaning, with value 0.
    void addAll(std::string_view names, Word word)
    {
        // Words are parted by single spaces, also where one literal continues the last, or two
        // words would join into one. For "cs ds", the first pass adds "cs" and drops three
        // characters; in the second no space is found, so the end is clamped to the size, "ds" is
        // added and nothing remains.
        for (std::string_view rest = names; !rest.empty();) {
            const std::size_t end = std::min(rest.find(' '), rest.size());
            add(rest.substr(0, end), WordInfo{word});
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
    }

    // Takes the hash as wordHashStep left it, not yet finished. The comparison is by exact bytes,
    // so case counts.
    WordInfo find(std::string_view name, std::uint32_t wordHash) const
    {
        for (std::size_t slot = finish(wordHash) & mask;; slot = (slot + 1) & mask) {
            const Slot &s = m_slots[slot];
            // A free slot ends the chain, since add would have put the word here; the answer is
            // then Word::Unknown with value 0. This holds only because words are never removed.
            if (s.name.empty())
                return {};
            // Different words can share a slot or follow each other in a chain, so the name itself
            // decides, with the cheap length test first.
            if (s.name.size() == name.size() &&
                std::equal(name.begin(), name.end(), s.name.begin()))
                return s.info;
        }
    }

private:
    // Several times the words known, so that a probe rarely goes past one slot.
    static constexpr std::size_t size = 1024;
    // Stands in for a remainder, and wraps a probe from slot 1023 to 0; correct only while size is
    // a power of two.
    static constexpr std::size_t mask = size - 1;

    // An empty name marks a free slot, so an empty word cannot be stored. The view does not own
    // its text, which must live as long as the table.
    struct Slot
    {
        std::string_view name;
        WordInfo info;
    };

    // Multiplying carries differences only upwards, and the mask keeps just the low ten bits.
    // Folding the higher bits down lets them help choose the slot.
    static std::size_t finish(std::uint32_t wordHash) { return wordHash ^ (wordHash >> 15); }

    // For the table's own words; it repeats byte for byte what the caller does while reading.
    static std::size_t hash(std::string_view name)
    {
        std::uint32_t h = wordHashStart;
        for (const char c : name)
            h = wordHashStep(h, c);
        return finish(h);
    }

    // The braces matter: they start every slot with an empty name, that is, free.
    std::array<Slot, size> m_slots{};
};

// Built at the first call; C++ makes the initialisation of a local static happen once even with
// several threads.
const Table &wordTable()
{
    static const Table table = [] {
        // Many words share one meaning: all the underline kinds come out as plain Underline,
        // "cell" as Tab and "row" as Par, so the caller cannot tell them apart. The second member
        // is the value handed over with the meaning, such as 0x2014 for "emdash"; left out, it is
        // 0.
        Table t = {
            {"fonttbl", {Word::FontTable}},
            {"colortbl", {Word::ColourTable}},
            {"bin", {Word::Bin}},
            {"par", {Word::Par}},
            {"sect", {Word::Par}},
            {"page", {Word::Par}},
            {"row", {Word::Par}},
            {"nestrow", {Word::Par}},
            {"line", {Word::Line}},
            {"tab", {Word::Tab}},
            {"cell", {Word::Tab}},
            {"nestcell", {Word::Tab}},
            {"pard", {Word::Pard}},
            {"plain", {Word::Plain}},
            {"b", {Word::Bold}},
            {"i", {Word::Italic}},
            {"ul", {Word::Underline}},
            {"uld", {Word::Underline}},
            {"uldash", {Word::Underline}},
            {"uldashd", {Word::Underline}},
            {"uldashdd", {Word::Underline}},
            {"uldb", {Word::Underline}},
            {"ulhwave", {Word::Underline}},
            {"ulldash", {Word::Underline}},
            {"ulth", {Word::Underline}},
            {"ulthd", {Word::Underline}},
            {"ulthdash", {Word::Underline}},
            {"ulw", {Word::Underline}},
            {"ulwave", {Word::Underline}},
            {"ulnone", {Word::UnderlineNone}},
            {"strike", {Word::Strike}},
            {"striked", {Word::Strike}},
            {"v", {Word::Hidden}},
            {"super", {Word::Super}},
            {"sub", {Word::Sub}},
            {"nosupersub", {Word::NoSuperSub}},
            {"fs", {Word::FontSize}},
            {"f", {Word::Font}},
            {"cf", {Word::Foreground}},
            {"cb", {Word::Background}},
            {"highlight", {Word::Background}},
            {"chcbpat", {Word::Background}},
            {"ql", {Word::AlignLeft}},
            {"qc", {Word::AlignCentre}},
            {"qr", {Word::AlignRight}},
            {"qj", {Word::AlignJustify}},
            {"li", {Word::LeftIndent}},
            {"ri", {Word::RightIndent}},
            {"fi", {Word::FirstIndent}},
            {"sb", {Word::SpaceBefore}},
            {"sa", {Word::SpaceAfter}},
            {"uc", {Word::UnicodeSkip}},
            {"u", {Word::Unicode}},
            {"ansicpg", {Word::AnsiCodePage}},
            {"ansi", {Word::Ansi}},
            {"mac", {Word::Mac}},
            {"pc", {Word::Pc}},
            {"pca", {Word::Pca}},
            {"deff", {Word::DefaultFont}},
            {"deftab", {Word::DefaultTab}},
            {"fnil", {Word::FontFamily, QFont::AnyStyle}},
            {"froman", {Word::FontFamily, QFont::Serif}},
            {"fswiss", {Word::FontFamily, QFont::SansSerif}},
            {"fmodern", {Word::FontFamily, QFont::TypeWriter}},
            {"fscript", {Word::FontFamily, QFont::Cursive}},
            {"fdecor", {Word::FontFamily, QFont::Decorative}},
            {"ftech", {Word::FontFamily, QFont::AnyStyle}},
            {"fbidi", {Word::FontFamily, QFont::AnyStyle}},
            {"fcharset", {Word::FontCharset}},
            {"cpg", {Word::FontCodePage}},
            {"red", {Word::Red}},
            {"green", {Word::Green}},
            {"blue", {Word::Blue}},
            {"emdash", {Word::Character, 0x2014}},
            {"endash", {Word::Character, 0x2013}},
            {"bullet", {Word::Character, 0x2022}},
            {"lquote", {Word::Character, 0x2018}},
            {"rquote", {Word::Character, 0x2019}},
            {"ldblquote", {Word::Character, 0x201C}},
            {"rdblquote", {Word::Character, 0x201D}},
            {"emspace", {Word::Character, 0x2003}},
            {"enspace", {Word::Character, 0x2002}},
            {"qmspace", {Word::Character, 0x2005}},
            {"zwj", {Word::Character, 0x200D}},
            {"zwnj", {Word::Character, 0x200C}},
            {"ltrmark", {Word::Character, 0x200E}},
            {"rtlmark", {Word::Character, 0x200F}},
            {"listtext", {Word::ListText}},
            {"pntext", {Word::ListText}},
            {"listtable", {Word::ListTable}},
            {"listoverridetable", {Word::ListTable}},
            {"list", {Word::List}},
            {"listid", {Word::ListId}},
            {"listlevel", {Word::ListLevel}},
            {"levelnfc", {Word::LevelFormat}},
            {"levelnfcn", {Word::LevelFormat}},
            {"levelstartat", {Word::LevelStartAt}},
            {"levelfollow", {Word::LevelFollow}},
            {"levellegal", {Word::LevelLegal}},
            {"levelnorestart", {Word::LevelNoRestart}},
            {"leveltext", {Word::LevelText}},
            {"levelnumbers", {Word::LevelNumbers}},
            {"listoverride", {Word::ListOverride}},
            {"lfolevel", {Word::ListOverrideLevel}},
            {"listoverridestartat", {Word::ListOverrideStartAt}},
            {"ls", {Word::ListNumber}},
            {"ilvl", {Word::ListLevelNumber}},
        };
        // The lists come after the words above, so a word with a meaning of its own would keep it
        // even if a list named it too.
        t.addAll(skippedDestinations, Word::SkippedDestination);
        t.addAll(ignoredWords, Word::Ignored);
        return t;
    }();
    return table;
}

} // namespace

// The hash must have been started from wordHashStart and cover exactly these bytes; a different
// one would usually make a known word come out as Unknown. The bytes need no terminating zero and
// are not kept after the call.
WordInfo lookUp(QByteArrayView word, std::uint32_t hash)
{
    return wordTable().find(std::string_view(word.data(), word.size()), hash);
}

} // namespace rtf
