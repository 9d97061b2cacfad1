#!/usr/bin/env python3
"""Generates the text catalogues and the message map from the tables in data/.

Inputs (all UTF-8, tab-separated, header line first):
  data/message_keys.tsv        the dynamic keys ("error_", "reference_data_") in map order
  data/texts/*.tsv             the named texts, one file per text group (zero or more files)
  data/runtime_defaults.tsv    texts the runtime itself reads; used only for keys that no
                               texts table defines
  data/argument_messages.tsv   the messages assembled from arguments (own format, see its header)

Outputs (into --out):
  l10n_internal.g.h            L10nTextId, L10nInternal with one getter per key, the language classes
  l10n_pool.g.cpp              the de-duplicated text pool shared by all languages
  l10n_catalogue_<lang>.g.cpp  one text table per language and its messages with arguments
  l10n_map.g.cpp               the message map entries, in map order

Any problem in the tables stops the build with the file, line and reason.
"""

import argparse
import keyword
import os
import re
import sys

LANGS = ["de", "en", "es", "fr", "nl"]
HEADER = ["key"] + LANGS
IDENT = re.compile(r"[A-Za-z_][A-Za-z0-9_]*\Z")
ERROR_PREFIX = "error_"
REFERENCE_PREFIX = "reference_data_"

CPP_KEYWORDS = set("""
alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t
char32_t class compl concept const consteval constexpr constinit const_cast continue co_await
co_return co_yield decltype default delete do double dynamic_cast else enum explicit export
extern false float for friend goto if inline int long mutable namespace new noexcept not not_eq
nullptr operator or or_eq private protected public register reinterpret_cast requires return
short signed sizeof static static_assert static_cast struct switch template this thread_local
throw true try typedef typeid typename union unsigned using virtual void volatile wchar_t while
xor xor_eq final override import module
""".split())
# Members of L10nInternal and names that Qt or the C library may define as macros.
RESERVED_NAMES = {"text", "localeName", "L10nInternal", "signals", "slots", "emit", "foreach",
                  "forever", "errno", "assert", "NULL", "EOF", "unix", "linux"}


class TableError(Exception):
    pass


def fail(path, line, message):
    raise TableError(f"{path}:{line}: {message}")


def check_key(path, line, key):
    if not IDENT.match(key):
        fail(path, line, f'key "{key}" is not a valid identifier (letters, digits and "_", '
                         'not starting with a digit); keys become C++ names')
    if key in CPP_KEYWORDS or key in RESERVED_NAMES or key.startswith("_") or "__" in key:
        fail(path, line, f'key "{key}" is reserved in C++ or in the catalogue class; rename it')


# A cell that is exactly "\\-" is a text left empty on purpose: it is never filled from
# another language.
DELIBERATELY_EMPTY = "\0"


def unescape(path, line, cell, allow_unicode=False):
    if cell == "\\-":
        return DELIBERATELY_EMPTY
    out = []
    i = 0
    while i < len(cell):
        c = cell[i]
        if c == "\\":
            if i + 1 >= len(cell):
                fail(path, line, "a cell ends with a lone backslash (write \\\\ for a backslash)")
            n = cell[i + 1]
            if n == "\\":
                out.append("\\")
            elif n == "n":
                out.append("\n")
            elif n == "r":
                out.append("\r")
            elif n == "t":
                out.append("\t")
            elif n == "u" and allow_unicode:
                digits = cell[i + 2:i + 6]
                if not re.fullmatch(r"[0-9A-Fa-f]{4}", digits):
                    fail(path, line, "\\u must be followed by four hexadecimal digits")
                out.append(chr(int(digits, 16)))
                i += 6
                continue
            else:
                fail(path, line, f"unknown escape \\{n} (allowed: \\\\ \\n \\r \\t)")
            i += 2
            continue
        if ord(c) < 0x20 or ord(c) == 0x7F:
            fail(path, line, f"raw control character U+{ord(c):04X} in a cell "
                             "(use LF line endings and the escapes \\n \\r \\t)")
        out.append(c)
        i += 1
    return "".join(out)


def read_lines(path):
    try:
        with open(path, encoding="utf-8", newline="") as f:
            content = f.read()
    except UnicodeDecodeError as e:
        raise TableError(f"{path}: not valid UTF-8 ({e})")
    if content.startswith("\ufeff"):
        content = content[1:]
    lines = content.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    return lines


# An optional last column of the text tables: the languages of the row whose texts were written
# for this application from the key's meaning rather than taken as given ("de es fr nl"); an
# empty or missing cell marks none. The catalogue itself does not use it.
WRITTEN = "written"


def check_written(path, line, cells):
    marked = cells[len(HEADER)].split()
    for lang in marked:
        if lang not in LANGS:
            fail(path, line, f'"{lang}" in the {WRITTEN} column is not one of ' + " ".join(LANGS))
        if marked.count(lang) > 1:
            fail(path, line, f'"{lang}" appears twice in the {WRITTEN} column')
        if cells[1 + LANGS.index(lang)] in ("", DELIBERATELY_EMPTY):
            fail(path, line, f'the {WRITTEN} column marks the {lang} text, but the cell is empty')
    return len(marked)


def read_table(path, header=HEADER, allow_unicode=False, comments=False, counts=None):
    """Returns [(line, [cells])] with the cells unescaped (the key cell is kept raw). A table with
    the header of the text tables may add the column "written"; its rows may then leave it out.
    The returned rows hold the text cells only."""
    rows = []
    header_seen = False
    marked = header == HEADER
    for number, raw in enumerate(read_lines(path), start=1):
        if comments and raw.startswith("#"):
            continue
        if raw == "":
            continue
        cells = raw.split("\t")
        if not header_seen:
            if marked and cells == HEADER + [WRITTEN]:
                header = HEADER + [WRITTEN]
            elif cells != header:
                fail(path, number, "header must be: " + " ".join(header) + " (tab-separated)"
                     + (f', optionally followed by "{WRITTEN}"' if marked else ""))
            header_seen = True
            continue
        if len(cells) != len(header) and not (len(header) > len(HEADER) and len(cells) == len(HEADER)):
            fail(path, number, f"expected {len(header)} tab-separated cells, found {len(cells)}")
        texts_end = len(HEADER) if marked else len(cells)
        extra = cells[texts_end:]
        cells = [cells[0]] + [unescape(path, number, c, allow_unicode) for c in cells[1:texts_end]]
        if extra:
            written = check_written(path, number, cells + extra)
            if counts is not None:
                counts.written += written
        rows.append((number, cells))
    if not header_seen:
        fail(path, 1, "the table is empty; it needs at least the header line")
    return rows


class Catalogue:
    def __init__(self):
        self.named = []        # [(key, {lang: text})] read by name only
        self.dynamic = []      # [(key, {lang: text})] in map order
        self.argument_messages = []  # [(key, [(name, type)], {form: {lang: template}})]
        self.filled = 0
        self.key_as_text = 0
        self.defaults_used = 0
        self.written = 0


def fill(texts, catalogue, key_is_reference):
    """Fills empty cells from English, else German; a reference-data key with no text keeps its key."""
    if all(texts[l] in ("", DELIBERATELY_EMPTY) for l in LANGS):
        if key_is_reference is not None and all(texts[l] == "" for l in LANGS):
            catalogue.key_as_text += 1
            return {l: key_is_reference for l in LANGS}
        return {l: "" for l in LANGS}
    source = texts["en"] if texts["en"] not in ("", DELIBERATELY_EMPTY) else texts["de"]
    if source == DELIBERATELY_EMPTY:
        source = ""
    out = {}
    for l in LANGS:
        if texts[l] == DELIBERATELY_EMPTY:
            out[l] = ""
        elif texts[l] == "" and source != "":
            out[l] = source
            catalogue.filled += 1
        else:
            out[l] = texts[l]
    return out


def parse_argument_messages(path, catalogue, taken):
    header = ["key", "arguments", "form"] + LANGS
    messages = {}
    order = []
    for line, cells in read_table(path, header, allow_unicode=True, comments=True):
        key, args_cell, form = cells[0], cells[1], cells[2]
        check_key(path, line, key)
        if key in taken:
            fail(path, line, f'key "{key}" is also a text key ({taken[key]})')
        args = []
        for item in args_cell.split():
            m = re.fullmatch(r"([A-Za-z][A-Za-z0-9]*):(int|text)", item)
            if not m:
                fail(path, line, f'argument "{item}" must read name:int or name:text')
            args.append((m.group(1), m.group(2)))
        if form not in ("", "zero", "one", "other"):
            fail(path, line, f'form "{form}" must be empty, zero, one or other')
        templates = {}
        for l, text in zip(LANGS, cells[3:]):
            templates[l] = parse_template(path, line, text, args)
        if key not in messages:
            messages[key] = (args, {})
            order.append(key)
        elif messages[key][0] != args:
            fail(path, line, f'"{key}" lists other arguments than on its first row')
        forms = messages[key][1]
        if form in forms:
            fail(path, line, f'"{key}" has form "{form or "(single)"}" twice')
        forms[form] = templates
    for key in order:
        args, forms = messages[key]
        if set(forms) not in ({""}, {"zero", "one", "other"}):
            fail(path, 0, f'"{key}" needs either one row or the three forms zero, one, other')
        if "" not in forms and (len(args) != 1 or args[0][1] != "int"):
            fail(path, 0, f'"{key}" has plural forms, so it takes exactly one int argument')
        catalogue.argument_messages.append((key, args, forms))


def parse_template(path, line, text, args):
    names = {a[0] for a in args}
    pieces = []
    pos = 0
    for m in re.finditer(r"\{([^{}]*)\}", text):
        if m.group(1) not in names:
            fail(path, line, f'placeholder {{{m.group(1)}}} is not one of the arguments')
        pieces.append(("lit", text[pos:m.start()]))
        pieces.append(("arg", m.group(1)))
        pos = m.end()
    pieces.append(("lit", text[pos:]))
    if any(p[0] == "lit" and ("{" in p[1] or "}" in p[1]) for p in pieces):
        fail(path, line, "unbalanced brace in a template")
    return [p for p in pieces if not (p[0] == "lit" and p[1] == "")]


def load(data_dir):
    catalogue = Catalogue()
    taken = {}

    keys_path = os.path.join(data_dir, "message_keys.tsv")
    previous = None
    for line, cells in read_table(keys_path, counts=catalogue):
        key = cells[0]
        check_key(keys_path, line, key)
        if not (key.startswith(ERROR_PREFIX) or key.startswith(REFERENCE_PREFIX)):
            fail(keys_path, line, f'key "{key}" must begin with "{ERROR_PREFIX}" or "{REFERENCE_PREFIX}"')
        if key in taken:
            fail(keys_path, line, f'key "{key}" appears twice')
        if previous is not None and previous.lower() >= key.lower():
            fail(keys_path, line, f'key "{key}" is out of order: the table is sorted without regard '
                                  f'to letter case and must follow "{previous}"')
        previous = key
        taken[key] = f"{keys_path}:{line}"
        texts = dict(zip(LANGS, cells[1:]))
        is_ref = key if key.startswith(REFERENCE_PREFIX) else None
        catalogue.dynamic.append((key, fill(texts, catalogue, is_ref)))

    texts_dir = os.path.join(data_dir, "texts")
    files = sorted(f for f in os.listdir(texts_dir) if f.endswith(".tsv")) if os.path.isdir(texts_dir) else []
    for name in files:
        path = os.path.join(texts_dir, name)
        for line, cells in read_table(path, counts=catalogue):
            key = cells[0]
            check_key(path, line, key)
            if key in taken:
                fail(path, line, f'key "{key}" is already defined at {taken[key]}')
            if key.startswith(ERROR_PREFIX) or key.startswith(REFERENCE_PREFIX):
                fail(path, line, f'key "{key}" is a message-map key; it belongs in message_keys.tsv')
            taken[key] = f"{path}:{line}"
            catalogue.named.append((key, fill(dict(zip(LANGS, cells[1:])), catalogue, None)))

    defaults_path = os.path.join(data_dir, "runtime_defaults.tsv")
    if os.path.exists(defaults_path):
        for line, cells in read_table(defaults_path, counts=catalogue):
            key = cells[0]
            check_key(defaults_path, line, key)
            if key in taken:
                continue
            taken[key] = f"{defaults_path}:{line}"
            catalogue.defaults_used += 1
            catalogue.named.append((key, fill(dict(zip(LANGS, cells[1:])), catalogue, None)))

    args_path = os.path.join(data_dir, "argument_messages.tsv")
    if os.path.exists(args_path):
        parse_argument_messages(args_path, catalogue, taken)
    if len(catalogue.dynamic) + len(catalogue.named) >= 65535:
        raise TableError("too many keys for a 16-bit text id")
    return catalogue


# ---------------------------------------------------------------- output

def cpp_literal(text):
    out = []
    for c in text:
        o = ord(c)
        if c == "\\":
            out.append("\\\\")
        elif c == '"':
            out.append('\\"')
        elif c == "\n":
            out.append("\\n")
        elif c == "\r":
            out.append("\\r")
        elif c == "\t":
            out.append("\\t")
        elif o < 0x20 or o == 0x7F:
            out.append(f"\\{o:03o}")
        elif o < 0x80:
            out.append(c)
        elif o <= 0xFFFF:
            out.append(f"\\u{o:04X}")
        else:
            out.append(f"\\U{o:08X}")
    return 'u"' + "".join(out) + '"'


def utf16_len(text):
    return sum(2 if ord(c) > 0xFFFF else 1 for c in text)


GENERATED = "// Generated by kivo_localization/tools/generate_catalogue.py from kivo_localization/data. Do not edit.\n"


def write_if_changed(path, content):
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            if f.read() == content:
                # Left untouched, so that a text change recompiles only the tables that hold it.
                return
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="\n") as f:
        f.write(content)
    os.replace(tmp, path)


def param_list(args):
    return ", ".join(("qint64 " if t == "int" else "QStringView ") + n for n, t in args)


def member_keys(catalogue):
    """Named and error keys are member getters of L10nInternal. The 4,647 reference-data getters
    are free functions in a header of their own: thousands of members would add more than a
    second to every file that includes the catalogue, and only the message map reads them."""
    return [k for k, _ in catalogue.named] + [k for k, _ in catalogue.dynamic if not k.startswith(REFERENCE_PREFIX)]


def reference_header(catalogue):
    o = [GENERATED, "#pragma once\n\n#include \"kivo_localization/generated/l10n_internal.g.h\"\n\n",
         "// The getters of the reference-data texts, one per key, named exactly by the key.\n",
         "namespace movra::l10n_reference_data {\n\n"]
    for k, _ in catalogue.dynamic:
        if k.startswith(REFERENCE_PREFIX):
            o.append(f"inline QString {k}(const L10nInternal& catalogue) noexcept {{ return catalogue.text(L10nTextId::{k}); }}\n")
    o.append("\n} // namespace movra::l10n_reference_data\n")
    return "".join(o)


def header(catalogue):
    all_keys = [k for k, _ in catalogue.named] + [k for k, _ in catalogue.dynamic]
    o = [GENERATED, "#pragma once\n\n#include <QString>\n#include <QStringView>\n#include <QtGlobal>\n\n#include <cstddef>\n#include <cstdint>\n\n",
         "namespace movra {\n\n",
         "// Every text of the catalogue; the message-map keys form the last block, in map order.\n",
         "enum class L10nTextId : std::uint16_t {\n"]
    o += [f"    {k},\n" for k in all_keys]
    o.append("};\n\n")
    o.append(f"inline constexpr std::size_t kL10nTextCount = {len(all_keys)};\n")
    o.append(f"inline constexpr std::size_t kL10nFirstMapText = {len(catalogue.named)};\n")
    o.append(f"inline constexpr std::size_t kL10nMapTextCount = {len(catalogue.dynamic)};\n\n")
    o.append("namespace l10n_detail {\n"
             "struct TextSpan\n{\n    std::uint32_t offset;\n    std::uint32_t size;\n};\n"
             "extern const char16_t kTextPool[];\n"
             "} // namespace l10n_detail\n\n")
    o.append("// The text catalogue of one language. Texts are constants: a getter returns a QString that\n"
             "// refers to static data, so reading a text allocates nothing.\n"
             "class L10nInternal\n{\npublic:\n"
             "    virtual ~L10nInternal() = default;\n"
             "    L10nInternal(const L10nInternal&) = delete;\n"
             "    L10nInternal& operator=(const L10nInternal&) = delete;\n\n"
             "    // \"de\", \"en\", \"es\", \"fr\" or \"nl\".\n"
             "    const QString& localeName() const noexcept { return m_localeName; }\n\n"
             "    QString text(L10nTextId id) const noexcept\n    {\n"
             "        const l10n_detail::TextSpan span = m_texts[static_cast<std::size_t>(id)];\n"
             "        return QString(QStringPrivate(nullptr, const_cast<char16_t*>(l10n_detail::kTextPool + span.offset),\n"
             "                                      qsizetype(span.size)));\n    }\n\n")
    for k in member_keys(catalogue):
        o.append(f"    QString {k}() const noexcept {{ return text(L10nTextId::{k}); }}\n")
    o.append("\n    // Messages assembled from arguments.\n")
    for key, args, _ in catalogue.argument_messages:
        o.append(f"    virtual QString {key}({param_list(args)}) const = 0;\n")
    o.append("\nprotected:\n"
             "    L10nInternal(QString localeName, const l10n_detail::TextSpan* texts) noexcept\n"
             "        : m_localeName(std::move(localeName)), m_texts(texts)\n    {\n    }\n\n"
             "private:\n    QString m_localeName;\n    const l10n_detail::TextSpan* m_texts;\n};\n\n")
    for l in LANGS:
        cls = "L10nInternal" + l.capitalize()
        o.append(f"class {cls} final : public L10nInternal\n{{\npublic:\n    {cls}();\n")
        for key, args, _ in catalogue.argument_messages:
            o.append(f"    QString {key}({param_list(args)}) const override;\n")
        o.append("};\n\n")
    o.append("} // namespace movra\n")
    return "".join(o).replace("#include <cstdint>\n", "#include <cstdint>\n#include <utility>\n", 1)


def pool(catalogue):
    offsets = {}
    parts = []
    size = 0
    for _, texts in catalogue.named + catalogue.dynamic:
        for l in LANGS:
            t = texts[l]
            if t not in offsets:
                offsets[t] = size
                parts.append(t)
                size += utf16_len(t)
    o = [GENERATED, "namespace movra::l10n_detail {\n\n",
         f"// {len(parts)} distinct texts, {size} UTF-16 code units.\n",
         "extern const char16_t kTextPool[];\n"
         f"const char16_t kTextPool[{size + 1}] =\n"]
    if not parts:
        o.append('    u""')
    for t in parts:
        if t == "":
            continue
        o.append("    " + cpp_literal(t) + "\n")
    o.append("    u\"\";\n\n} // namespace movra::l10n_detail\n")
    return "".join(o), offsets


def plain_call(pieces, args):
    types = dict(args)
    items = []
    for kind, value in pieces:
        if kind == "lit":
            items.append(f"QStringView({cpp_literal(value)})")
        elif types[value] == "int":
            items.append(f"QStringView(QString::number({value}))")
        else:
            items.append(value)
    if not items:
        return "QString()"
    if len(pieces) == 1 and pieces[0][0] == "lit":
        # A fixed text refers to static data, like every other catalogue text.
        return "QStringLiteral(" + cpp_literal(pieces[0][1])[1:] + ")"
    return "l10n_detail::join({" + ", ".join(items) + "})"


def language_source(catalogue, lang, offsets):
    cls = "L10nInternal" + lang.capitalize()
    o = [GENERATED, '#include "kivo_localization/generated/l10n_internal.g.h"\n',
         '#include "kivo_localization/src/l10n_join.h"\n\n',
         "namespace movra {\n\nnamespace {\n\n",
         "const l10n_detail::TextSpan kTexts[] = {\n"]
    for key, texts in catalogue.named + catalogue.dynamic:
        t = texts[lang]
        o.append(f"    {{{offsets[t]}, {utf16_len(t)}}}, // {key}\n")
    if not catalogue.named and not catalogue.dynamic:
        o.append("    {0, 0},\n")
    o.append("};\n\n} // namespace\n\n")
    o.append(f'{cls}::{cls}()\n    : L10nInternal(QStringLiteral("{lang}"), kTexts)\n{{\n}}\n\n')
    for key, args, forms in catalogue.argument_messages:
        # The arguments are used by every language of a message, but a template may ignore one.
        o.append(f"QString {cls}::{key}({param_list(args)}) const\n{{\n")
        for n, _ in args:
            if not any(kind == "arg" and value == n for form in forms.values() for kind, value in form[lang]):
                o.append(f"    Q_UNUSED({n});\n")
        if "" in forms:
            o.append(f"    return {plain_call(forms[''][lang], args)};\n")
        else:
            (count, _), = args
            o.append(f"    switch (l10n_detail::pluralForm({count})) {{\n"
                     f"    case l10n_detail::PluralForm::Zero:\n        return {plain_call(forms['zero'][lang], args)};\n"
                     f"    case l10n_detail::PluralForm::One:\n        return {plain_call(forms['one'][lang], args)};\n"
                     f"    case l10n_detail::PluralForm::Other:\n        break;\n    }}\n"
                     f"    return {plain_call(forms['other'][lang], args)};\n")
        o.append("}\n\n")
    o.append("} // namespace movra\n")
    return "".join(o)


def map_source(catalogue):
    o = [GENERATED, '#include "kivo_localization/generated/l10n_internal.g.h"\n',
         '#include "kivo_localization/l10n_map.h"\n\n',
         "#include <cstddef>\n\n",
         "namespace movra::l10n_detail {\n\n",
         "// The text of the catalogue that is current when it is called (kivo_localization/src/l10n.cpp);\n",
         "// what the getter of the same name returns. Out of line, so that each accessor stays one call.\n",
         "QString currentText(L10nTextId id);\n\n",
         "namespace {\n\n",
         "// One accessor per key: it reads the catalogue that is current when it is called.\n",
         "namespace accessor {\n\n"]
    for key, _ in catalogue.dynamic:
        o.append(f"QString {key}() {{ return currentText(L10nTextId::{key}); }}\n")
    o += ["\n} // namespace accessor\n\n} // namespace\n\n",
          "extern const L10nMapEntry kMapEntries[];\n",
          "extern const std::size_t kMapEntryCount;\n",
          f"const std::size_t kMapEntryCount = {len(catalogue.dynamic)};\n",
          f"const L10nMapEntry kMapEntries[{max(1, len(catalogue.dynamic))}] = {{\n"]
    for key, _ in catalogue.dynamic:
        o.append(f'    {{QStringView(u"{key}"), &accessor::{key}}},\n')
    if not catalogue.dynamic:
        o.append("    {QStringView(), nullptr},\n")
    o.append("};\n\n} // namespace movra::l10n_detail\n")
    return "".join(o)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--data", required=True, help="the data folder with the tables")
    parser.add_argument("--out", required=True, help="output folder for the generated sources")
    parser.add_argument("--quiet", action="store_true")
    a = parser.parse_args()
    try:
        catalogue = load(a.data)
    except TableError as e:
        print(f"error: {e}", file=sys.stderr)
        return 1
    os.makedirs(a.out, exist_ok=True)
    write_if_changed(os.path.join(a.out, "l10n_internal.g.h"), header(catalogue))
    write_if_changed(os.path.join(a.out, "l10n_reference_data.g.h"), reference_header(catalogue))
    pool_source, offsets = pool(catalogue)
    write_if_changed(os.path.join(a.out, "l10n_pool.g.cpp"), pool_source)
    for l in LANGS:
        write_if_changed(os.path.join(a.out, f"l10n_catalogue_{l}.g.cpp"), language_source(catalogue, l, offsets))
    write_if_changed(os.path.join(a.out, "l10n_map.g.cpp"), map_source(catalogue))
    if not a.quiet:
        print(f"l10n: {len(catalogue.named)} named texts, {len(catalogue.dynamic)} map keys, "
              f"{len(catalogue.argument_messages)} messages with arguments; "
              f"filled {catalogue.filled} missing cells from English or German; "
              f"{catalogue.key_as_text} reference-data keys without text keep their key; "
              f"{catalogue.defaults_used} runtime texts taken from runtime_defaults.tsv; "
              f"{catalogue.written} texts marked as written here")
    return 0


if __name__ == "__main__":
    sys.exit(main())
