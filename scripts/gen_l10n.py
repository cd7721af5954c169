#!/usr/bin/env python3
"""Generates the C++ message catalogue from the data files in src/l10n/catalogue/.

Inputs:
  app_<code>.json          one table per language: key -> text, or {"one": text, "other": text} for a
                           plural key. "{name}" inserts an argument; "{{" and "}}" stand for braces.
  message_arguments.json   key -> {argument name: type, ...} in call order, for every key that takes
                           arguments. Types: "int" (plain digits), "text" (inserted unchanged),
                           "outsideText" (text written outside the player, such as a name, a title or
                           a provider's message: inserted between first-strong isolates, so it cannot
                           reorder the sentence around it), "pluralCount" (counted phrase: one form for
                           exactly 1) and "pluralUnit" (unit word: one form by the language's plural
                           rule).

The English table is the reference: every other language must have exactly its keys, the same plural
structure and, form by form, the same set of placeholders. A pending language has no table yet: it is
neither checked nor generated, and nothing falls back to English in its place.

Outputs (in --output, rewritten only when their content changes):
  app_localizations.h                 the abstract catalogue, one pure virtual operation per key
  app_localizations_<code>.h / .cpp   one table class per generated language
  catalogue_tables.cpp                the generated tables and the pending codes, for lookup

Any inconsistency is reported on stderr and the exit status is 1, which fails the build.
"""

import argparse
import json
import os
import re
import sys

ARGUMENT_TYPES = ("int", "text", "outsideText", "pluralCount", "pluralUnit")
TEXT_TYPES = ("text", "outsideText")
PLURAL_TYPES = ("pluralCount", "pluralUnit")
PLURAL_FORMS = ("one", "other")
IDENTIFIER = re.compile(r"^[a-z][A-Za-z0-9]*$")
LANGUAGE_CODE = re.compile(r"^[a-z]{2}$")
REFERENCE_LANGUAGE = "en"
RESERVED_NAMES = {
    # Members of the generated class, and C++ keywords that fit the identifier pattern.
    "localeName", "delegate",
    "alignas", "alignof", "and", "asm", "auto", "bool", "break", "case", "catch", "char", "class", "concept",
    "const", "consteval", "constexpr", "constinit", "continue", "decltype", "default", "delete", "do",
    "double", "else", "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "if",
    "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "nullptr", "operator", "or",
    "private", "protected", "public", "register", "requires", "return", "short", "signed", "sizeof",
    "static", "struct", "switch", "template", "this", "throw", "true", "try", "typedef", "typeid",
    "typename", "union", "unsigned", "using", "virtual", "void", "volatile", "while", "xor",
}


class CatalogueError(Exception):
    pass


class Problems:
    def __init__(self):
        self.messages = []

    def add(self, message):
        self.messages.append(message)


# --- Reading -------------------------------------------------------------------------------------------


def _reject_duplicates(pairs):
    seen = {}
    for key, value in pairs:
        if key in seen:
            raise CatalogueError(f'duplicate key "{key}"')
        seen[key] = value
    return seen


def load_json(path):
    try:
        with open(path, encoding="utf-8") as handle:
            return json.load(handle, object_pairs_hook=_reject_duplicates)
    except (OSError, ValueError, CatalogueError) as error:
        raise CatalogueError(f"{path}: {error}") from None


def parse_pieces(text, arguments):
    """Splits a text into ("literal", text) and ("argument", name) pieces."""
    pieces = []
    literal = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "{" and text.startswith("{{", i):
            literal.append("{")
            i += 2
        elif c == "}" and text.startswith("}}", i):
            literal.append("}")
            i += 2
        elif c == "{":
            end = text.find("}", i)
            if end < 0:
                raise CatalogueError(f'unclosed "{{" in "{text}"')
            name = text[i + 1 : end]
            if name not in arguments:
                raise CatalogueError(f'unknown placeholder "{{{name}}}" in "{text}"')
            if literal:
                pieces.append(("literal", "".join(literal)))
                literal = []
            pieces.append(("argument", name))
            i = end + 1
        elif c == "}":
            raise CatalogueError(f'stray "}}" in "{text}" (write "}}}}" for a brace)')
        else:
            literal.append(c)
            i += 1
    if literal:
        pieces.append(("literal", "".join(literal)))
    return pieces


def placeholders(pieces):
    return {value for kind, value in pieces if kind == "argument"}


def read_signatures(path, problems):
    raw = load_json(path)
    signatures = {}
    for key, declared in raw.items():
        if not isinstance(declared, dict) or not declared:
            problems.add(f'{path}: "{key}" must map argument names to types')
            continue
        for name, kind in declared.items():
            if not IDENTIFIER.match(name) or name in RESERVED_NAMES:
                problems.add(f'{path}: "{key}" has an invalid argument name "{name}"')
            if kind not in ARGUMENT_TYPES:
                problems.add(f'{path}: "{key}" argument "{name}" has unknown type "{kind}"')
        plural = [name for name, kind in declared.items() if kind in PLURAL_TYPES]
        if plural and len(declared) != 1:
            problems.add(f'{path}: "{key}" is plural and must take its count as its only argument')
        signatures[key] = declared
    return signatures


def plural_kind(signature):
    for kind in signature.values():
        if kind in PLURAL_TYPES:
            return kind
    return None


def read_table(path, signatures, problems):
    """Returns key -> {form: pieces}; the form of a non-plural text is None."""
    raw = load_json(path)
    table = {}
    for key, value in raw.items():
        signature = signatures.get(key, {})
        forms = {}
        if plural_kind(signature):
            if not isinstance(value, dict):
                problems.add(f'{path}: "{key}" is plural and needs "one" and "other" forms')
                continue
            for form in PLURAL_FORMS:
                if form not in value:
                    problems.add(f'{path}: "{key}" lacks its "{form}" form')
            for form in value:
                if form not in PLURAL_FORMS:
                    problems.add(f'{path}: "{key}" has an unknown plural form "{form}"')
            texts = {form: value[form] for form in PLURAL_FORMS if form in value}
        else:
            texts = {None: value}
        for form, text in texts.items():
            label = key if form is None else f"{key}.{form}"
            if not isinstance(text, str):
                problems.add(f'{path}: "{label}" must be a text')
                continue
            if text == "":
                problems.add(f'{path}: "{label}" is empty')
                continue
            try:
                forms[form] = parse_pieces(text, signature)
            except CatalogueError as error:
                problems.add(f'{path}: "{label}": {error}')
        table[key] = forms
    return table


# --- Checking ------------------------------------------------------------------------------------------


def check_reference(path, table, signatures, problems):
    for key in table:
        if not IDENTIFIER.match(key) or key in RESERVED_NAMES:
            problems.add(f'{path}: "{key}" is not a valid key name')
    for key in signatures:
        if key not in table:
            problems.add(f'{path}: "{key}" has declared arguments but no text')
    for key, forms in table.items():
        signature = signatures.get(key, {})
        if plural_kind(signature) or None not in forms:
            continue
        # Every argument of a keyed message must reach the text, or its value would be lost.
        unused = [name for name in signature if name not in placeholders(forms[None])]
        if unused:
            problems.add(f'{path}: "{key}" never inserts {", ".join(unused)}')


def check_against_reference(path, table, reference, problems):
    for key in reference:
        if key not in table:
            problems.add(f'{path}: missing key "{key}"')
    for key in table:
        if key not in reference:
            problems.add(f'{path}: extra key "{key}"')
    for key, forms in table.items():
        expected = reference.get(key)
        if expected is None:
            continue
        for form, pieces in forms.items():
            if form not in expected:
                continue
            label = key if form is None else f"{key}.{form}"
            want, got = placeholders(expected[form]), placeholders(pieces)
            if want != got:
                problems.add(
                    f'{path}: "{label}" uses placeholders {sorted(got)} where English uses {sorted(want)}'
                )


# --- Writing -------------------------------------------------------------------------------------------


def class_name(code):
    return "AppLocalizations" + code.capitalize()


def cpp_literal(text):
    out = []
    for c in text:
        if c == "\\":
            out.append("\\\\")
        elif c == '"':
            out.append('\\"')
        elif " " <= c <= "~":
            out.append(c)
        elif ord(c) < 0x10000:
            out.append("\\u%04X" % ord(c))
        else:
            out.append("\\U%08X" % ord(c))
    return 'QStringLiteral("' + "".join(out) + '")'


def comment_text(text):
    escaped = "".join(c if " " <= c or c == "\t" else "\\u%04X" % ord(c) for c in text)
    return escaped + " " if escaped.endswith("\\") else escaped


def parameter_list(signature):
    parts = []
    for name, kind in signature.items():
        parts.append(("const QString &" if kind in TEXT_TYPES else "qint64 ") + name)
    return ", ".join(parts)


def expression(pieces, signature):
    terms = []
    for kind, value in pieces:
        if kind == "literal":
            terms.append(cpp_literal(value))
        elif signature[value] == "text":
            terms.append(value)
        elif signature[value] == "outsideText":
            terms.append(f"text::isolateBidi({value})")
        else:
            terms.append(f"QString::number({value})")
    if len(terms) == 1 and pieces[0][0] == "argument" and signature[pieces[0][1]] == "text":
        return terms[0]
    return " + ".join(terms)


def english_summary(forms):
    def render(pieces):
        return "".join(value if kind == "literal" else "{" + value + "}" for kind, value in pieces)

    if None in forms:
        return '"' + render(forms[None]) + '"'
    return "; ".join(f'{form}: "{render(forms[form])}"' for form in PLURAL_FORMS)


HEADER_NOTE = "// Generated by scripts/gen_l10n.py from src/l10n/catalogue/; edit the data files, not this file.\n"


def render_base_header(reference, signatures):
    lines = [
        HEADER_NOTE,
        "#pragma once",
        "",
        "#include <QString>",
        "#include <QtGlobal>",
        "#include <utility>",
        "",
        "namespace nimbral {",
        "",
        "class AppLocalizationsDelegate;",
        "",
        "// The message catalogue: one operation per key, every one implemented by each language's table.",
        "// Tables are immutable and hold nothing but their language code.",
        "class AppLocalizations {",
        "public:",
        "    virtual ~AppLocalizations() = default;",
        "    AppLocalizations(const AppLocalizations &) = delete;",
        "    AppLocalizations &operator=(const AppLocalizations &) = delete;",
        "",
        '    // The canonical language code of the table: "ar", "de", "en", "es", "fr", "it", "nl", "pt" or "tr".',
        "    const QString &localeName() const { return _localeName; }",
        "",
        "    // The one loader that the application root registers for the interface's locale.",
        "    static const AppLocalizationsDelegate &delegate();",
        "",
    ]
    for key, forms in reference.items():
        signature = signatures.get(key, {})
        lines.append(f"    // {comment_text(english_summary(forms))}")
        lines.append(f"    virtual QString {key}({parameter_list(signature)}) const = 0;")
    lines += [
        "",
        "protected:",
        "    explicit AppLocalizations(QString localeName) : _localeName(std::move(localeName)) {}",
        "",
        "private:",
        "    QString _localeName;",
        "};",
        "",
        "} // namespace nimbral",
        "",
    ]
    return "\n".join(lines)


def render_table_header(code, reference, signatures):
    name = class_name(code)
    lines = [
        HEADER_NOTE,
        "#pragma once",
        "",
        '#include "l10n/app_localizations.h"',
        "",
        "namespace nimbral {",
        "",
        f"class {name} : public AppLocalizations {{",
        "public:",
        f"    {name}();",
        "",
    ]
    for key in reference:
        lines.append(f"    QString {key}({parameter_list(signatures.get(key, {}))}) const override;")
    lines += [
        "",
        "protected:",
        "    // For stand-ins in tests that answer with these texts under another language code.",
        f"    explicit {name}(QString localeName);",
        "};",
        "",
        "} // namespace nimbral",
        "",
    ]
    return "\n".join(lines)


def render_table_source(code, table, signatures):
    name = class_name(code)
    lines = [
        HEADER_NOTE,
        f'#include "l10n/app_localizations_{code}.h"',
        "",
        '#include "core/text/bidi_isolate.h"',
        '#include "l10n/plural_rules.h"',
        "",
        "namespace nimbral {",
        "",
        f'{name}::{name}() : AppLocalizations(QStringLiteral("{code}")) {{}}',
        "",
        f"{name}::{name}(QString localeName) : AppLocalizations(std::move(localeName)) {{}}",
    ]
    for key, forms in table.items():
        signature = signatures.get(key, {})
        lines.append("")
        lines.append(f"QString {name}::{key}({parameter_list(signature)}) const {{")
        kind = plural_kind(signature)
        if kind is None:
            lines.append(f"    return {expression(forms[None], signature)};")
        else:
            count = next(iter(signature))
            choice = (
                f"countedPhrasePluralForm({count})"
                if kind == "pluralCount"
                else f'unitWordPluralForm(u"{code}", {count})'
            )
            lines.append(f"    if ({choice} == PluralForm::one) return {expression(forms['one'], signature)};")
            lines.append(f"    return {expression(forms['other'], signature)};")
        lines.append("}")
    lines += ["", "} // namespace nimbral", ""]
    return "\n".join(lines)


def render_lookup_source(generated, pending):
    lines = [
        HEADER_NOTE,
        '#include "l10n/catalogue_tables.h"',
        "",
    ]
    lines += [f'#include "l10n/app_localizations_{code}.h"' for code in generated]
    lines += [
        "",
        "#include <array>",
        "#include <memory>",
        "",
        "namespace nimbral {",
        "namespace {",
        "",
    ]
    for code in generated:
        lines.append(
            f"std::shared_ptr<const AppLocalizations> create{code.capitalize()}() "
            f"{{ return std::make_shared<const {class_name(code)}>(); }}"
        )
    entries = ", ".join(f'CatalogueTable{{u"{code}", &create{code.capitalize()}}}' for code in generated)
    pending_entries = ", ".join(f'u"{code}"' for code in pending)
    lines += [
        "",
        f"constexpr std::array<CatalogueTable, {len(generated)}> kTables{{{{{entries}}}}};",
        f"constexpr std::array<std::u16string_view, {len(pending)}> kPending{{{{{pending_entries}}}}};",
        "",
        "} // namespace",
        "",
        "std::span<const CatalogueTable> catalogueTables() { return kTables; }",
        "std::span<const std::u16string_view> pendingCatalogueLanguages() { return kPending; }",
        "",
        "} // namespace nimbral",
        "",
    ]
    return "\n".join(lines)


def write_if_changed(path, content):
    try:
        with open(path, encoding="utf-8") as handle:
            if handle.read() == content:
                return
    except OSError:
        pass
    with open(path, "w", encoding="utf-8", newline="\n") as handle:
        handle.write(content)


# --- Driver --------------------------------------------------------------------------------------------


def generate(catalogue_dir, output_dir, languages, pending):
    """Checks the catalogue and writes the C++ sources; returns the list of problems (empty on success)."""
    problems = Problems()
    for code in languages + pending:
        if not LANGUAGE_CODE.match(code):
            problems.add(f'"{code}" is not a two-letter lower-case language code')
    if len(set(languages)) != len(languages):
        problems.add("the language list repeats a code")
    if REFERENCE_LANGUAGE not in languages:
        problems.add(f'"{REFERENCE_LANGUAGE}" must be a language of the catalogue')
    if REFERENCE_LANGUAGE in pending:
        problems.add(f'"{REFERENCE_LANGUAGE}" is the reference table and cannot be pending')
    for code in pending:
        if code not in languages:
            problems.add(f'pending language "{code}" is not a language of the catalogue')
    for entry in sorted(os.listdir(catalogue_dir)):
        match = re.match(r"^app_(.*)\.json$", entry)
        if match and match.group(1) not in languages:
            problems.add(f"{entry}: {match.group(1)} is not a language of the catalogue")
    if problems.messages:
        return problems.messages

    generated = sorted(code for code in languages if code not in pending)
    try:
        signatures = read_signatures(os.path.join(catalogue_dir, "message_arguments.json"), problems)
        tables = {}
        for code in generated:
            path = os.path.join(catalogue_dir, f"app_{code}.json")
            if not os.path.isfile(path):
                problems.add(f'{path}: no table for "{code}" (add it, or list the code as pending)')
                continue
            tables[code] = (path, read_table(path, signatures, problems))
    except CatalogueError as error:
        problems.add(str(error))
        return problems.messages

    if REFERENCE_LANGUAGE not in tables:
        return problems.messages
    reference_path, reference = tables[REFERENCE_LANGUAGE]
    check_reference(reference_path, reference, signatures, problems)
    for code in generated:
        if code != REFERENCE_LANGUAGE and code in tables:
            path, table = tables[code]
            check_against_reference(path, table, reference, problems)
    if problems.messages:
        return problems.messages

    os.makedirs(output_dir, exist_ok=True)
    write_if_changed(os.path.join(output_dir, "app_localizations.h"), render_base_header(reference, signatures))
    for code in generated:
        # Emit the keys in the reference order so every table lists them alike.
        table = {key: tables[code][1][key] for key in reference}
        write_if_changed(
            os.path.join(output_dir, f"app_localizations_{code}.h"),
            render_table_header(code, reference, signatures),
        )
        write_if_changed(
            os.path.join(output_dir, f"app_localizations_{code}.cpp"),
            render_table_source(code, table, signatures),
        )
    write_if_changed(
        os.path.join(output_dir, "catalogue_tables.cpp"), render_lookup_source(generated, sorted(pending))
    )
    return []


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--catalogue", required=True, help="folder holding app_<code>.json and message_arguments.json")
    parser.add_argument("--output", required=True, help="folder for the generated C++ sources")
    parser.add_argument("--languages", nargs="+", required=True, help="every language code of the catalogue")
    parser.add_argument("--pending", nargs="*", default=[], help="codes whose table has not landed yet")
    args = parser.parse_args(argv)
    problems = generate(args.catalogue, args.output, args.languages, args.pending)
    for problem in problems:
        print(f"gen_l10n: error: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
