"""Checks of scripts/gen_l10n.py: the build must stop on every kind of incomplete or inconsistent table."""

import contextlib
import importlib.util
import io
import json
import os
import tempfile
import unittest

GENERATOR = os.environ.get(
    "NIMBRAL_L10N_GENERATOR",
    os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "gen_l10n.py"),
)
_spec = importlib.util.spec_from_file_location("gen_l10n", GENERATOR)
gen_l10n = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(gen_l10n)

ARGUMENTS = {
    "shownCount": {"shown": "int", "total": "int"},
    "searchEmpty": {"query": "text"},
    "guideFor": {"channelName": "outsideText"},
    "categoryCount": {"count": "pluralCount"},
    "channelUnit": {"count": "pluralUnit"},
}
ENGLISH = {
    "close": "Close",
    "shownCount": "Showing {shown} of {total}",
    "searchEmpty": 'No match for "{query}" {{sic}}',
    "guideFor": "Guide for {channelName}",
    "categoryCount": {"one": "1 category", "other": "{count} categories"},
    "channelUnit": {"one": "channel", "other": "channels"},
}
GERMAN = {
    "close": "Schließen",
    "shownCount": "{shown} von {total} angezeigt",
    "searchEmpty": 'Kein Treffer für "{query}"',
    "guideFor": "{channelName}: Programm",
    "categoryCount": {"one": "1 Kategorie", "other": "{count} Kategorien"},
    "channelUnit": {"one": "Sender", "other": "Sender"},
}


class GeneratorTest(unittest.TestCase):
    def run_generator(self, files, languages=("en", "de"), pending=()):
        """Writes the data files (name -> JSON value, or raw text) and runs the generator."""
        self.catalogue = tempfile.TemporaryDirectory()
        self.output = tempfile.TemporaryDirectory()
        self.addCleanup(self.catalogue.cleanup)
        self.addCleanup(self.output.cleanup)
        for name, content in files.items():
            with open(os.path.join(self.catalogue.name, name), "w", encoding="utf-8") as handle:
                handle.write(content if isinstance(content, str) else json.dumps(content, ensure_ascii=False))
        return gen_l10n.generate(self.catalogue.name, self.output.name, list(languages), list(pending))

    def generated(self, name):
        with open(os.path.join(self.output.name, name), encoding="utf-8") as handle:
            return handle.read()

    def catalogue_files(self, german=None, english=None, arguments=None):
        return {
            "message_arguments.json": ARGUMENTS if arguments is None else arguments,
            "app_en.json": ENGLISH if english is None else english,
            "app_de.json": GERMAN if german is None else german,
        }

    def test_complete_tables_generate_every_language(self):
        self.assertEqual(self.run_generator(self.catalogue_files()), [])
        base = self.generated("app_localizations.h")
        self.assertIn("virtual QString shownCount(qint64 shown, qint64 total) const = 0;", base)
        self.assertIn("virtual QString searchEmpty(const QString &query) const = 0;", base)
        german = self.generated("app_localizations_de.cpp")
        # The German sentence order, with the declared parameter order.
        self.assertIn(
            'return QString::number(shown) + QStringLiteral(" von ") + QString::number(total) '
            '+ QStringLiteral(" angezeigt");',
            german,
        )
        self.assertIn('QStringLiteral("Schlie\\u00DFen")', german)
        self.assertIn('unitWordPluralForm(u"de", count) == PluralForm::one', german)
        self.assertIn("countedPhrasePluralForm(count) == PluralForm::one", german)
        english = self.generated("app_localizations_en.cpp")
        self.assertIn('QStringLiteral("No match for \\"") + query + QStringLiteral("\\" {sic}")', english)
        # A name from outside goes in between first-strong isolates, in every language's order.
        self.assertIn("virtual QString guideFor(const QString &channelName) const = 0;", base)
        self.assertIn('return QStringLiteral("Guide for ") + text::isolateBidi(channelName);', english)
        self.assertIn('return text::isolateBidi(channelName) + QStringLiteral(": Programm");', german)
        self.assertIn('#include "core/text/bidi_isolate.h"', german)
        tables = self.generated("catalogue_tables.cpp")
        self.assertIn('CatalogueTable{u"de", &createDe}, CatalogueTable{u"en", &createEn}', tables)

    def test_pending_language_needs_no_table_and_is_not_generated(self):
        files = self.catalogue_files()
        del files["app_de.json"]
        self.assertEqual(self.run_generator(files, languages=("en", "de", "fr"), pending=("fr", "de")), [])
        self.assertFalse(os.path.exists(os.path.join(self.output.name, "app_localizations_de.cpp")))
        tables = self.generated("catalogue_tables.cpp")
        self.assertIn('kPending{{u"de", u"fr"}}', tables)
        self.assertNotIn("createDe", tables)

    def test_rejected_catalogues(self):
        def without(table, key):
            return {k: v for k, v in table.items() if k != key}

        cases = [
            ("missing key", self.catalogue_files(german=without(GERMAN, "close")), {}, 'missing key "close"'),
            ("extra key", self.catalogue_files(german={**GERMAN, "open": "Öffnen"}), {}, 'extra key "open"'),
            (
                "missing plural form",
                self.catalogue_files(german={**GERMAN, "categoryCount": {"other": "{count} Kategorien"}}),
                {},
                'lacks its "one" form',
            ),
            (
                "extra plural form",
                self.catalogue_files(
                    german={**GERMAN, "channelUnit": {"one": "Sender", "other": "Sender", "few": "Sender"}}
                ),
                {},
                'unknown plural form "few"',
            ),
            (
                "plural given as a text",
                self.catalogue_files(german={**GERMAN, "channelUnit": "Sender"}),
                {},
                '"channelUnit" is plural',
            ),
            (
                "placeholder dropped",
                self.catalogue_files(german={**GERMAN, "shownCount": "{shown} angezeigt"}),
                {},
                '"shownCount" uses placeholders',
            ),
            (
                "placeholder added to a plural form",
                self.catalogue_files(
                    german={**GERMAN, "categoryCount": {"one": "{count} Kategorie", "other": "{count} Kategorien"}}
                ),
                {},
                '"categoryCount.one" uses placeholders',
            ),
            (
                "unknown placeholder",
                self.catalogue_files(german={**GERMAN, "searchEmpty": "Kein {treffer} {query}"}),
                {},
                'unknown placeholder "{treffer}"',
            ),
            (
                "stray brace",
                self.catalogue_files(german={**GERMAN, "close": "Schließen}"}),
                {},
                'stray "}"',
            ),
            ("empty text", self.catalogue_files(german={**GERMAN, "close": ""}), {}, '"close" is empty'),
            (
                "duplicate key",
                {
                    **self.catalogue_files(),
                    "app_de.json": json.dumps(GERMAN, ensure_ascii=False)[:-1] + ', "close": "Zu"}',
                },
                {},
                'duplicate key "close"',
            ),
            (
                "table of a language that is not pending is missing",
                {k: v for k, v in self.catalogue_files().items() if k != "app_de.json"},
                {},
                'no table for "de"',
            ),
            (
                "English argument never inserted",
                self.catalogue_files(english={**ENGLISH, "shownCount": "Showing {shown}"}, german=GERMAN),
                {},
                "never inserts total",
            ),
            ("English pending", self.catalogue_files(), {"pending": ("en",)}, "cannot be pending"),
            (
                "pending code outside the catalogue",
                self.catalogue_files(),
                {"pending": ("fr",)},
                'pending language "fr"',
            ),
            (
                "table of an unknown language",
                {**self.catalogue_files(), "app_xx.json": {}},
                {},
                "xx is not a language of the catalogue",
            ),
            (
                "plural key with a second argument",
                self.catalogue_files(arguments={**ARGUMENTS, "categoryCount": {"count": "pluralCount", "x": "text"}}),
                {},
                "only argument",
            ),
            (
                "unknown argument type",
                self.catalogue_files(arguments={**ARGUMENTS, "searchEmpty": {"query": "string"}}),
                {},
                'unknown type "string"',
            ),
            (
                "key that is no identifier",
                self.catalogue_files(
                    english={**ENGLISH, "delete": "Delete"}, german={**GERMAN, "delete": "Löschen"}
                ),
                {},
                '"delete" is not a valid key name',
            ),
        ]
        for label, files, options, expected in cases:
            with self.subTest(label):
                problems = self.run_generator(files, **options)
                self.assertTrue(any(expected in problem for problem in problems), problems)
                self.assertFalse(os.path.exists(os.path.join(self.output.name, "app_localizations.h")))

    def test_command_line_fails_the_build_on_a_problem(self):
        files = self.catalogue_files(german={k: v for k, v in GERMAN.items() if k != "close"})
        self.run_generator(files)
        arguments = ["--catalogue", self.catalogue.name, "--output", self.output.name, "--languages", "en", "de"]
        with contextlib.redirect_stderr(io.StringIO()) as errors:
            self.assertEqual(gen_l10n.main(arguments), 1)
        self.assertIn('missing key "close"', errors.getvalue())
        self.assertEqual(gen_l10n.main(arguments + ["--pending", "de"]), 0)

    def test_placeholder_order_may_differ_between_languages(self):
        german = {**GERMAN, "shownCount": "Von {total} werden {shown} gezeigt"}
        self.assertEqual(self.run_generator(self.catalogue_files(german=german)), [])


if __name__ == "__main__":
    unittest.main()
