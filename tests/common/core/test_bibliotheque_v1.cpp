/*
 * Checks the text and system-error helpers of bibliotheque_v1 against fixed expected values: line
 * ends, leading zeros, month names and French dates, numbers with a decimal comma, PostScript
 * string escaping, text width in the application font, the debug-message hook, and the French
 * reason for each system error with its disk-lost flags. Each test is independent, except that the
 * msgdebug test sets the global `msgdebug_hook` and must clear it before it ends so later code
 * sees no hook.
 */
#include "bibliotheque_v1.h"
#include "ecriture_fichiers.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace bibliotheque_v1;

// A count of zero or below gives an empty string; each unit adds one "\n".
TEST(TexteLignes, EolRepeatsThePlatformLineEnd) {
    EXPECT_EQ(eol(0), "");
    EXPECT_EQ(eol(-5), "");
    EXPECT_EQ(eol(1), "\n");
    EXPECT_EQ(eol(2), "\n\n");
}

// Only zeros at the very start go, so a leading space stops the stripping (" 007" stays whole),
// and a string of nothing but zeros becomes empty.
TEST(TexteZeros, RetireRemovesOnlyLeadingZeros) {
    EXPECT_EQ(zeros_retire("000"), "");
    EXPECT_EQ(zeros_retire(""), "");
    EXPECT_EQ(zeros_retire("0a0"), "a0");
    EXPECT_EQ(zeros_retire(" 007"), " 007");
    EXPECT_EQ(zeros_retire("0042"), "42");
    EXPECT_EQ(zeros_retire("4200"), "4200");
}

// Zeros are added on the left up to the width ("7" to 4 gives "0007"). A string already at or past
// the width, or a negative width, comes back unchanged.
TEST(TexteZeros, AjoutePadsButNeverCuts) {
    EXPECT_EQ(zeros_ajoute("123", 2), "123");
    EXPECT_EQ(zeros_ajoute("", 3), "000");
    EXPECT_EQ(zeros_ajoute("7", 4), "0007");
    EXPECT_EQ(zeros_ajoute("12", -1), "12");
}

// Months 1 to 12 give their name in "fr" or "en". Out of range with a known language gives
// "erreur". An unknown language, including "FR" in capitals, gives "" even for month 13.
TEST(TexteDates, MonthNamesInBothLanguages) {
    const char* fr[] = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                        "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};
    const char* en[] = {"January", "February", "March",     "April",   "May",      "June",
                        "July",    "August",   "September", "October", "November", "December"};
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(format_mois(m, "fr"), QString::fromUtf8(fr[m - 1]));
        EXPECT_EQ(format_mois(m, "en"), QString::fromUtf8(en[m - 1]));
    }
    for (int m : {0, 13, -1}) {
        EXPECT_EQ(format_mois(m, "fr"), "erreur");
        EXPECT_EQ(format_mois(m, "en"), "erreur");
    }
    EXPECT_EQ(format_mois(5, "de"), "");
    EXPECT_EQ(format_mois(13, ""), "");
    EXPECT_EQ(format_mois(5, "FR"), "");
}

// Day without a leading zero, lower-case French month, four-digit year.
TEST(TexteDates, MiddleDateIsTheFrenchLongDate) {
    EXPECT_EQ(middle_date(QDate(2008, 3, 7)), "7 mars 2008");
    EXPECT_EQ(middle_date(QDate(2008, 8, 1)), QString::fromUtf8("1 août 2008"));
    EXPECT_EQ(middle_date(QDate(2026, 12, 31)), QString::fromUtf8("31 décembre 2026"));
}

// The separator is a comma and halves round away from zero (2.5 gives "3", -2.5 gives "-3"). A
// negative value that rounds to zero loses its sign: -0.004 gives "0,00".
TEST(TexteNombres, FixedDecimalsAndRounding) {
    EXPECT_EQ(str_format(2.5, 2), "2,50");
    EXPECT_EQ(str_format(2.4, 0), "2");
    EXPECT_EQ(str_format(2.5, 0), "3");
    EXPECT_EQ(str_format(-2.5, 0), "-3");
    EXPECT_EQ(str_format(1234567.891, 1), "1234567,9");
    EXPECT_EQ(str_format(0.004, 2), "0,00");
    EXPECT_EQ(str_format(-0.004, 2), "0,00");
}

// With -1, the fewest digits that parse back to the same double are written, so 1/3 takes 16
// decimals.
TEST(TexteNombres, MinusOneWritesTheShortestDigitsThatReadBack) {
    EXPECT_EQ(str_format(2.25, -1), "2,25");
    EXPECT_EQ(str_format(0.1, -1), "0,1");
    EXPECT_EQ(str_format(2.2, -1), "2,2");
    EXPECT_EQ(str_format(1.0 / 3.0, -1), "0,3333333333333333");
    EXPECT_EQ(str_format(-12.75, -1), "-12,75");
    EXPECT_EQ(str_format(1e-30, -1), "0"); // beyond 26 places rounds to zero
    for (double v : {0.1, 0.7, 1.1, 2.675, 123456.789, 1e-5}) {
        QString texte = str_format(v, -1);
        EXPECT_EQ(texte.replace(',', '.').toDouble(), v) << qPrintable(texte);
    }
}

// Parentheses and the backslash get one backslash each. CR, LF and CRLF each become one "\r\n", so
// "\n\r" is two line ends. Tab becomes "\t", while another control character such as BEL passes
// unchanged.
TEST(TextePostScript, EscapesEachSpecialCharacterOnce) {
    EXPECT_EQ(adapte_postscript(""), "");
    EXPECT_EQ(adapte_postscript("a(b)c"), "a\\(b\\)c");
    EXPECT_EQ(adapte_postscript("a\\b"), "a\\\\b");
    EXPECT_EQ(adapte_postscript("\\("), "\\\\\\(");
    EXPECT_EQ(adapte_postscript("un\r\ndeux"), "un\\r\\ndeux");
    EXPECT_EQ(adapte_postscript("un\rdeux\ntrois"), "un\\r\\ndeux\\r\\ntrois");
    EXPECT_EQ(adapte_postscript("\n\r"), "\\r\\n\\r\\n");
    EXPECT_EQ(adapte_postscript("a\tb"), "a\\tb");
    EXPECT_EQ(adapte_postscript(QString(QChar(7))), QString(QChar(7)));
}

// A character above 127 becomes a three-digit octal escape of its byte in a one-byte table where
// "é" is 0351 and "€" shares 0200 with U+0080. A character with no byte in that table becomes one
// "?", a surrogate pair included.
TEST(TextePostScript, HighCharactersBecomeSingleByteOctalEscapes) {
    EXPECT_EQ(adapte_postscript(QString::fromUtf8("é")), "\\351");
    EXPECT_EQ(adapte_postscript(QString::fromUtf8("©")), "\\251");
    EXPECT_EQ(adapte_postscript(QString(QChar(0x80))), "\\200");
    EXPECT_EQ(adapte_postscript(QString::fromUtf8("5 €")), "5 \\200");
    EXPECT_EQ(adapte_postscript(QString::fromUtf8("œ—™")), "\\234\\227\\231");
    EXPECT_EQ(adapte_postscript(QString::fromUtf8("Ω")), "?");
    EXPECT_EQ(adapte_postscript(QString::fromUtf8("a😀b")), "a?b");
    // No escape is ever followed by a raw character above 127.
    const QString texte = adapte_postscript(QString::fromUtf8("Çà (ñ) ☃ ∑ \\ ü"));
    // Every output character must be below 128.
    for (QChar c : texte)
        EXPECT_LT(c.unicode(), 128);
}

TEST(TexteDivers, StandardProductWord) {
    EXPECT_EQ(nom_standard(), "valdorin");
}

// The empty string measures 0. Otherwise the width is the truncated advance of the application
// font at that pixel size, so 26 pixels is wider than 13, and the first flag never narrows it.
TEST(TexteDivers, StringWidthMeasuresWithTheApplicationFont) {
    EXPECT_EQ(string_width("", "System", 12, false, false), 0);
    QFont fonte = QGuiApplication::font();
    fonte.setPixelSize(13);
    const int attendu = static_cast<int>(QFontMetricsF(fonte).horizontalAdvance("Annuler"));
    EXPECT_EQ(string_width("Annuler", "System", 13, false, false), attendu);
    EXPECT_GT(attendu, 0);
    EXPECT_GT(string_width("Annuler", "System", 26, false, false), attendu);
    EXPECT_GE(string_width("Annuler", "System", 13, true, false), attendu);
}

// msgdebug prints nothing itself; it only passes its text to `msgdebug_hook` when one is set, so
// the call made after clearing it reaches nothing.
TEST(TexteDivers, MsgdebugIsSilentButReachesTheHook) {
    QStringList recus;
    msgdebug_hook = [&](const QString& t) { recus << t; };
    msgdebug("erreur en filetype_table");
    msgdebug_hook = nullptr;
    msgdebug("rien");
    EXPECT_EQ(recus, QStringList{"erreur en filetype_table"});
}

// What a disk, a stick or a share can answer is told in French; whether it
// says the disk is gone, or may be, decides whether a run stops. Any other
// error keeps its number.
TEST(RaisonsSysteme, EachErrorOfADiskOrAShareIsToldInFrench) {
    // Per error: its number, the expected reason (nullptr for the fallback with number and
    // strerror text), and the expected `disque_perdu` and `disque_peut_etre_perdu`. Every row that
    // says the disk is lost also says it may be.
    const struct {
        int erreur;
        const char* raison;
        bool perdu, peut_etre;
    } cas[] = {
        {EIO, "le disque a signalé une erreur de lecture ou d'écriture.", false, true},
        {ENODEV, "le disque n'est plus là\u00A0: il a peut-être été retiré.", true, true},
        {ENXIO, "le disque n'est plus là\u00A0: il a peut-être été retiré.", true, true},
        {ENOMEDIUM, "le lecteur ne contient aucun disque.", true, true},
        {ETIMEDOUT, "le disque ou le partage réseau ne répond pas.", true, true},
        {ENOTCONN, "le disque ou le partage réseau n'est plus connecté.", true, true},
        {ESTALE, "le partage réseau ne reconnaît plus ce fichier ou son dossier.", false, true},
        {EHOSTDOWN, "le serveur du partage réseau est arrêté.", true, true},
        {EHOSTUNREACH, "le serveur du partage réseau est injoignable.", true, true},
        {ECONNRESET, "la connexion au partage réseau a été coupée.", true, true},
        {ECONNABORTED, "la connexion au partage réseau a été coupée.", true, true},
        {EREMOTEIO, "le serveur du partage réseau a signalé une erreur de lecture ou d'écriture.",
         false, true},
        {EMFILE, "le programme a trop de fichiers ouverts à la fois.", false, false},
        {ENFILE, "le système a trop de fichiers ouverts à la fois.", false, false},
        {ENOMEM, "la mémoire disponible ne suffit pas.", false, false},
        {EBUSY, "le fichier ou le disque est occupé.", false, false},
        {ETXTBSY, "le fichier est utilisé par un programme en cours d'exécution.", false, false},
        {EAGAIN, "le disque ou le partage réseau est momentanément indisponible.", false, false},
        {ENOSPC, "le disque est plein.", false, false},
        {EXDEV, nullptr, false, false},
    };
    for (const auto& c : cas) {
        const QString raison = c.raison ? QString::fromUtf8(c.raison)
                                        : QString("erreur système %1 (%2).")
                                              .arg(c.erreur)
                                              .arg(QString::fromLocal8Bit(std::strerror(c.erreur)));
        EXPECT_EQ(raison_systeme(c.erreur), raison) << c.erreur;
        // The `erreur_dossier_non_ecrit` bit combined with an error leaves the reason unchanged.
        EXPECT_EQ(raison_systeme(erreur_dossier_non_ecrit | c.erreur), raison) << c.erreur;
        EXPECT_EQ(disque_perdu(c.erreur), c.perdu) << c.erreur;
        EXPECT_EQ(disque_peut_etre_perdu(c.erreur), c.peut_etre) << c.erreur;
    }
}
