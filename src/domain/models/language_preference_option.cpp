/*
 * Supplies the fixed list of languages a user can choose from, each with a code, a label and the
 * spellings that may stand for it. The list is built once and shared by all callers through a
 * const reference, so nothing is copied per call.
 */
#include "domain/models/language_preference_option.h"

namespace nimbral {

const QList<LanguagePreferenceOption> &LanguagePreferenceOption::all() {
    // A function-local static is built on the first call, and C++ guarantees that concurrent first
    // calls build it once. Names with accents are listed with and without them, such as "français"
    // and "francais", and three-letter codes appear in each form in use, such as "fre" and "fra".
    static const QList<LanguagePreferenceOption> options{
        {u""_qs, u"Stream Default"_qs, {}},
        {u"ar"_qs,
         u"Arabic (\u0627\u0644\u0639\u0631\u0628\u064A\u0629)"_qs,
         {u"ar"_qs, u"ara"_qs, u"arb"_qs, u"arabic"_qs, u"\u0639\u0631\u0628\u064A"_qs,
          u"\u0627\u0644\u0639\u0631\u0628\u064A\u0629"_qs}},
        {u"en"_qs, u"English"_qs, {u"en"_qs, u"eng"_qs, u"english"_qs, u"en-us"_qs, u"en-gb"_qs}},
        {u"fr"_qs,
         u"French (Fran\u00E7ais)"_qs,
         {u"fr"_qs, u"fre"_qs, u"fra"_qs, u"french"_qs, u"fran\u00E7ais"_qs, u"francais"_qs}},
        {u"es"_qs,
         u"Spanish (Espa\u00F1ol)"_qs,
         {u"es"_qs, u"spa"_qs, u"spanish"_qs, u"espa\u00F1ol"_qs, u"espanol"_qs}},
        {u"de"_qs, u"German (Deutsch)"_qs, {u"de"_qs, u"deu"_qs, u"ger"_qs, u"german"_qs, u"deutsch"_qs}},
        {u"tr"_qs,
         u"Turkish (T\u00FCrk\u00E7e)"_qs,
         {u"tr"_qs, u"tur"_qs, u"turkish"_qs, u"t\u00FCrk\u00E7e"_qs, u"turkce"_qs}},
        {u"pt"_qs,
         u"Portuguese (Portugu\u00EAs)"_qs,
         {u"pt"_qs, u"por"_qs, u"portuguese"_qs, u"portugu\u00EAs"_qs, u"portugues"_qs, u"pt-br"_qs}},
        {u"it"_qs, u"Italian (Italiano)"_qs, {u"it"_qs, u"ita"_qs, u"italian"_qs, u"italiano"_qs}},
        {u"ru"_qs,
         u"Russian (\u0420\u0443\u0441\u0441\u043A\u0438\u0439)"_qs,
         {u"ru"_qs, u"rus"_qs, u"russian"_qs, u"\u0440\u0443\u0441\u0441\u043A\u0438\u0439"_qs}},
        {u"nl"_qs, u"Dutch (Nederlands)"_qs, {u"nl"_qs, u"nld"_qs, u"dut"_qs, u"dutch"_qs, u"nederlands"_qs}},
        {u"pl"_qs, u"Polish (Polski)"_qs, {u"pl"_qs, u"pol"_qs, u"polish"_qs, u"polski"_qs}},
        {u"hi"_qs,
         u"Hindi (\u0939\u093F\u0928\u094D\u0926\u0940)"_qs,
         {u"hi"_qs, u"hin"_qs, u"hindi"_qs, u"\u0939\u093F\u0928\u094D\u0926\u0940"_qs}},
    };
    // The reference stays valid until static objects are destroyed at program exit.
    return options;
}

} // namespace nimbral
