/*
 * Exercises the settings binders of parametres_v1, which move one value or widget state between
 * the program and the shared optional dictionary dictionnaire_parametres. Each binder takes a
 * direction: "export" writes into the dictionary and "import" reads from it. The key is a group
 * name, an underscore, then a field name or the widget's object name, as in "unique_ch_prix".
 * import_export_parametres runs the pass over the participants objects in turn: the application,
 * the main window, then its page. Failures shown here are reported as texts in
 * participants::rapports rather than thrown, except parametre_renomme without a dictionary.
 */
#include "parametres_v1.h"

#include "participants.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace parametres_v1;

namespace {

class Parametres : public testing::Test {
protected:
    // The dictionary is a global optional, so each test starts with an existing, empty one; the
    // test that needs none resets it itself.
    void SetUp() override { dictionnaire_parametres.emplace(); }
    // Resetting after each test keeps one test's entries from being seen by the next.
    void TearDown() override { dictionnaire_parametres.reset(); }

    // What a file keeps of the dictionary: every entry as text.
    static void passe_par_un_fichier() {
        // Writing through entree.value() replaces each value in place and leaves the keys alone.
        // Afterwards a boolean stored as QVariant(true) reads back as the text "true", as it would
        // from a saved file.
        for (auto entree = dictionnaire_parametres->begin();
             entree != dictionnaire_parametres->end(); ++entree)
            entree.value() = texte_valeur(entree.value());
    }

    // Builds the exact text a failing binder reports: balise names the binder's kind and genre the
    // failure, e.g. rapport("integer", "Key not in the dictionary") is what erreur_parametre gives
    // for genre_echec::clef_absente.
    static QString rapport(const QString& balise, const QString& genre) {
        return "erreur en entree-sortie de parametre " + balise + "\n" + genre +
               "\n\nPour en savoir plus, développez un debug dans fonction parametre_" + balise;
    }

    // Collects the report texts raised while the test runs; an empty rapports.textes means no
    // binder failed.
    participants::rapports rapports;
};

} // namespace

TEST_F(Parametres, ThePassRoundTripsEveryKindOfSetting) {
    participants::application app;
    participants::fenetre fenetre;
    participants::page_unique& page = fenetre.page;
    app.menu_aide_contextuelle.setChecked(true);
    fenetre.contenu = 4;
    fenetre.onglets = {0, 1, 4};
    fenetre.derniere_version = 2.2;
    page.ch_prix->setText("150");
    page.ch_commentaire->setPlainText("ligne\u00A01\nligne 2");
    page.popup_type_fichier->setCurrentIndex(1);
    // An index of -1 clears the selection, so "-1" is what gets exported.
    page.popup_engraissement->setCurrentIndex(-1);
    page.cb_visualiser->setChecked(true);

    // Export calls each participant's own pass once, with the kind and the direction joined by a
    // slash.
    import_export_parametres("init", "export");
    EXPECT_EQ(app.passages, QStringList{"init/export"});
    EXPECT_EQ(fenetre.passages, QStringList{"init/export"});
    const dictionnaire& dico = *dictionnaire_parametres;
    EXPECT_EQ(dico.value("globale_aide"), QVariant(true));
    // Integers, lists and doubles are stored as text ("4", "0,1,4", "2.2"), while the check box
    // and the application's flag stay QVariant booleans.
    EXPECT_EQ(dico.value("main_contenu"), QVariant("4"));
    EXPECT_EQ(dico.value("onglets_contenu"), QVariant("0,1,4"));
    EXPECT_EQ(dico.value("version_derniere_version_disponible_observee"), QVariant("2.2"));
    EXPECT_EQ(dico.value("unique_ch_prix"), QVariant("150"));
    // The no-break space stays one: a field's plain text would make it a blank.
    EXPECT_EQ(dico.value("unique_ch_commentaire"), QVariant("ligne\u00A01\rligne 2"));
    EXPECT_EQ(dico.value("unique_popup_type_fichier"), QVariant("1"));
    EXPECT_EQ(dico.value("unique_popup_engraissement"), QVariant("-1"));
    EXPECT_EQ(dico.value("unique_cb_visualiser"), QVariant(true));
    // Nine entries: one from the application, three from the window and five from the page.
    EXPECT_EQ(dico.size(), 9);

    // Turning every entry into text checks that import still reads booleans that came back from a
    // file as "true".
    passe_par_un_fichier();
    EXPECT_EQ(dico.value("globale_aide"), QVariant("true"));
    EXPECT_EQ(dico.value("unique_cb_visualiser"), QVariant("true"));

    // Every value is changed before the import, so each check below passes only if the import
    // wrote it back.
    app.menu_aide_contextuelle.setChecked(false);
    fenetre.contenu = 0;
    fenetre.onglets = {3};
    fenetre.derniere_version = 0;
    page.ch_prix->setText("");
    page.ch_commentaire->setPlainText("");
    page.popup_type_fichier->setCurrentIndex(0);
    page.popup_engraissement->setCurrentIndex(2);
    page.cb_visualiser->setChecked(false);

    import_export_parametres("init", "import");
    EXPECT_TRUE(app.menu_aide_contextuelle.isChecked());
    EXPECT_EQ(fenetre.contenu, 4);
    EXPECT_EQ(fenetre.onglets, (QList<std::int32_t>{0, 1, 4}));
    EXPECT_EQ(fenetre.derniere_version, 2.2);
    EXPECT_EQ(page.ch_prix->text(), "150");
    // Read back through toPlainText, the stored "\r" comes out as a line feed and the no-break
    // space as a plain space.
    EXPECT_EQ(page.ch_commentaire->toPlainText(), "ligne 1\nligne 2");
    EXPECT_EQ(page.popup_type_fichier->currentIndex(), 1);
    EXPECT_EQ(page.popup_engraissement->currentIndex(), 2) << "-1 keeps the selection";
    EXPECT_TRUE(page.cb_visualiser->isChecked());
    EXPECT_TRUE(rapports.textes.isEmpty());
}

TEST_F(Parametres, TheStateKindBindsOnlyThePages) {
    participants::application app;
    participants::fenetre fenetre;
    fenetre.contenu = 3;
    fenetre.page.ch_prix->setText("250");
    // With the kind "memo" only the page's five entries are written; the window's content of 3 and
    // the application's flag leave no key.
    import_export_parametres("memo", "export");
    EXPECT_EQ(dictionnaire_parametres->keys(),
              (QStringList{"unique_cb_visualiser", "unique_ch_commentaire", "unique_ch_prix",
                           "unique_popup_engraissement", "unique_popup_type_fichier"}));
}

TEST_F(Parametres, EditFieldLineEndsComeBackAsCarriageReturns) {
    QLineEdit champ;
    champ.setObjectName("ch_commentaire");
    for (const QString& fin : {QString("\n"), QString("\r\n"), QString("\r")}) {
        champ.setText("un" + fin + "deux" + fin);
        // The QLineEdit is named ch_commentaire, so its key is "unique_ch_commentaire"; the loop
        // tries line feeds, CR-LF pairs and lone carriage returns.
        parametre_editfield(&champ, "export", "unique", "");
        EXPECT_EQ(dictionnaire_parametres->value("unique_ch_commentaire"),
                  "un" + fin + "deux" + fin)
            << "exported as it stands";
        passe_par_un_fichier();
        champ.clear();
        parametre_editfield(&champ, "import", "unique", "");
        // Whatever the stored line ending, the import gives one "\r" per line break.
        EXPECT_EQ(champ.text(), "un\rdeux\r");
    }
    dictionnaire_parametres->clear();
    // With the key gone, the import puts the given default into the field.
    parametre_editfield(&champ, "import", "unique", "défaut");
    EXPECT_EQ(champ.text(), "défaut");
}

TEST_F(Parametres, NumbersAreReadFromTheirLeadingPart) {
    std::int32_t entier = 9;
    (*dictionnaire_parametres)["main_contenu"] = "4.7";
    // Only the leading integer of the stored text is taken: "4.7" gives 4, and the leading blank
    // in " -12 onglets" is skipped to give -12.
    parametre_integer(entier, "import", "main", "contenu", 0);
    EXPECT_EQ(entier, 4);
    (*dictionnaire_parametres)["main_contenu"] = " -12 onglets";
    parametre_integer(entier, "import", "main", "contenu", 0);
    EXPECT_EQ(entier, -12);
    (*dictionnaire_parametres)["main_contenu"] = "rien";
    // The key exists, so the default 7 is not used even though the text holds no number.
    parametre_integer(entier, "import", "main", "contenu", 7);
    EXPECT_EQ(entier, 0) << "a stored text without a number reads as 0, not the default";
    dictionnaire_parametres->clear();
    parametre_integer(entier, "import", "main", "contenu", 7);
    EXPECT_EQ(entier, 7);

    QList<std::int32_t> liste{9};
    (*dictionnaire_parametres)["onglets_contenu"] = "1.9,x,3";
    // Each comma-separated item is read on its own like a single integer: "1.9" gives 1, "x" gives
    // 0 and "3" gives 3.
    parametre_tableau_integer(liste, "import", "onglets", "contenu", "");
    EXPECT_EQ(liste, (QList<std::int32_t>{1, 0, 3}));
    dictionnaire_parametres->clear();
    // With no key, the default text "2,0" is parsed the same way.
    parametre_tableau_integer(liste, "import", "onglets", "contenu", "2,0");
    EXPECT_EQ(liste, (QList<std::int32_t>{2, 0}));
    liste.clear();
    // An empty list exports as an empty text; the following import finds that key, so its default
    // "2,0" is not used.
    parametre_tableau_integer(liste, "export", "onglets", "contenu", "2,0");
    EXPECT_EQ(dictionnaire_parametres->value("onglets_contenu"), QVariant(""));
    liste = {5};
    parametre_tableau_integer(liste, "import", "onglets", "contenu", "2,0");
    EXPECT_TRUE(liste.isEmpty()) << "an empty stored text gives an empty list";
}

TEST_F(Parametres, DoublesAreWrittenShortestAndReadBackUnchanged) {
    // 0.1 + 0.2 is not 0.3 in binary and needs every significant digit to come back unchanged,
    // while 2.2 and -3.0 must still be written short.
    for (double valeur : {2.2, 0.1 + 0.2, 1e-7, -3.0, 123456789.125, 0.0}) {
        double v = valeur;
        parametre_double(v, "export", "version", "v", 0);
        passe_par_un_fichier();
        v = 99;
        parametre_double(v, "import", "version", "v", 0);
        // Exact equality: the text written must read back to the very same double.
        EXPECT_EQ(v, valeur);
    }
    double v = 2.2;
    parametre_double(v, "export", "version", "v", 0);
    EXPECT_EQ(dictionnaire_parametres->value("version_v"), QVariant("2.2"));
    v = -3;
    parametre_double(v, "export", "version", "v", 0);
    // A whole number is written without a decimal part, "-3" and not "-3.0".
    EXPECT_EQ(dictionnaire_parametres->value("version_v"), QVariant("-3"));
}

TEST_F(Parametres, BooleansReadTheirWordsAndKeepStoredBooleans) {
    bool b = false;
    QCheckBox boite;
    boite.setObjectName("bt_prevenir");
    // Stored words are trimmed and case-insensitive (" TRUE " is true), "1" counts as true, other
    // text such as "oui" as false, and stored QVariant booleans are taken as they are.
    const std::pair<QVariant, bool> cas[] = {{QVariant("true"), true},   {QVariant("false"), false},
                                             {QVariant(" TRUE "), true}, {QVariant("1"), true},
                                             {QVariant("0"), false},     {QVariant("oui"), false},
                                             {QVariant(true), true},     {QVariant(false), false}};
    // The check box's key is its group followed by its object name, "version_bt_prevenir".
    for (const auto& [stocke, attendu] : cas) {
        (*dictionnaire_parametres)["globale_aide"] = stocke;
        (*dictionnaire_parametres)["version_bt_prevenir"] = stocke;
        // Value, box and default all start opposite to the expected result, so a binder that did
        // nothing or fell back to its default would fail.
        b = !attendu;
        boite.setChecked(!attendu);
        parametre_boolean(b, "import", "globale", "aide", !attendu);
        parametre_checkbox(&boite, "import", "version", !attendu);
        EXPECT_EQ(b, attendu) << stocke.toString().toStdString();
        EXPECT_EQ(boite.isChecked(), attendu) << stocke.toString().toStdString();
    }
}

TEST_F(Parametres, AMissingKeyGivesEachBinderItsDefault) {
    QCheckBox boite;
    boite.setObjectName("bt_lancement");
    QLineEdit champ;
    champ.setObjectName("ch_repertoire");
    champ.setText("ancien");
    bool b = false;
    std::int32_t entier = 5;
    double d = 9.5;
    QList<std::int32_t> liste{7};
    // Both defaults are tried, each from the opposite state, so the result can only come from the
    // default.
    for (bool defaut : {true, false}) {
        boite.setChecked(!defaut);
        b = !defaut;
        parametre_checkbox(&boite, "import", "accueil", defaut);
        parametre_boolean(b, "import", "globale", "aide", defaut);
        EXPECT_EQ(boite.isChecked(), defaut);
        EXPECT_EQ(b, defaut);
    }
    // The default "" clears the field's text "ancien" rather than leaving it.
    parametre_editfield(&champ, "import", "multiples", "");
    parametre_integer(entier, "import", "main", "contenu", -1);
    // The double and list binders fall back to their defaults too.
    parametre_double(d, "import", "version", "derniere_version_disponible_observee", 2.2);
    parametre_tableau_integer(liste, "import", "onglets", "contenu", "");
    EXPECT_EQ(champ.text(), "");
    EXPECT_EQ(entier, -1);
    EXPECT_EQ(d, 2.2);
    EXPECT_TRUE(liste.isEmpty());
    EXPECT_TRUE(dictionnaire_parametres->isEmpty()) << "an import stores nothing";
    EXPECT_TRUE(rapports.textes.isEmpty());
}

TEST_F(Parametres, PopupIndexOutsideTheMenuKeepsTheSelection) {
    QComboBox menu;
    menu.setObjectName("popup_protection");
    menu.addItems({"A", "B", "C", "D", "E"});
    menu.setCurrentIndex(2);
    // Past the end, one past it (the item count), before the start.
    for (const char* hors : {"7", "5", "-1"}) {
        (*dictionnaire_parametres)["unique_popup_protection"] = hors;
        // Only an index from 0 to one less than the item count, here 0 to 4, is applied; the
        // others leave index 2 selected.
        parametre_popup(&menu, "import", "unique", 0);
        EXPECT_EQ(menu.currentIndex(), 2) << hors;
    }
    (*dictionnaire_parametres)["unique_popup_protection"] = "4";
    parametre_popup(&menu, "import", "unique", 0);
    EXPECT_EQ(menu.currentIndex(), 4);
    dictionnaire_parametres->clear();
    // With the key gone, a default of -1 leaves the current index 4, while a default in range such
    // as 1 is selected.
    parametre_popup(&menu, "import", "unique", -1);
    EXPECT_EQ(menu.currentIndex(), 4);
    parametre_popup(&menu, "import", "unique", 1);
    EXPECT_EQ(menu.currentIndex(), 1);
}

TEST_F(Parametres, AnotherDirectionTouchesNothing) {
    participants::page_unique page;
    page.ch_prix->setText("150");
    std::int32_t entier = 3;
    bool b = true;
    double d = 1.5;
    QList<std::int32_t> liste{1};
    // The direction must match "import" or "export" exactly: a capital, an empty text or another
    // word makes each binder do nothing, neither reading the stored "999" nor writing a key.
    for (const QString& sens : {QString("Import"), QString(""), QString("exporter")}) {
        (*dictionnaire_parametres)["unique_ch_prix"] = "999";
        page.import_export_parametres("init", sens);
        parametre_integer(entier, sens, "main", "contenu", 0);
        parametre_boolean(b, sens, "globale", "aide", false);
        parametre_double(d, sens, "version", "v", 0);
        parametre_tableau_integer(liste, sens, "onglets", "contenu", "");
        EXPECT_EQ(page.ch_prix->text(), "150");
        // Only the seeded entry remains, so no binder wrote a key.
        EXPECT_EQ(dictionnaire_parametres->size(), 1);
    }
    EXPECT_EQ(entier, 3);
    EXPECT_TRUE(b);
    EXPECT_EQ(d, 1.5);
    EXPECT_EQ(liste, QList<std::int32_t>{1});
    EXPECT_TRUE(rapports.textes.isEmpty());
}

TEST_F(Parametres, RenameMovesAnEntryToItsNewKey) {
    dictionnaire& dico = *dictionnaire_parametres;
    // A missing source key changes nothing and creates no entry.
    parametre_renomme("unique", "ch_sous_parution", "unique", "popup_sous_parution");
    EXPECT_TRUE(dico.isEmpty());
    dico["valdorin_rbt_resultats"] = "2";
    dico["multiples_popup_resultats"] = "0";
    // The old entry's value replaces the one already under the new key, and the old key is
    // removed.
    parametre_renomme("valdorin", "rbt_resultats", "multiples", "popup_resultats");
    EXPECT_FALSE(dico.contains("valdorin_rbt_resultats"));
    EXPECT_EQ(dico.value("multiples_popup_resultats"), QVariant("2"));
    EXPECT_EQ(dico.size(), 1);
    // Renaming a key to itself keeps its entry.
    parametre_renomme("multiples", "popup_resultats", "multiples", "popup_resultats");
    EXPECT_EQ(dico.value("multiples_popup_resultats"), QVariant("2"));
}

TEST_F(Parametres, BinderFailuresAreReportedAndThePassGoesOn) {
    participants::page_unique page;
    page.ch_prix->setText("150");
    QLineEdit sans_nom;
    // Null widgets, a widget without an object name and a combo box given to the edit-field binder
    // each add one report naming the binder kind; each call returns and the next ones run.
    parametre_editfield(nullptr, "export", "unique", "");
    parametre_checkbox(nullptr, "import", "unique", true);
    parametre_popup(nullptr, "export", "unique", 0);
    parametre_editfield(&sans_nom, "export", "unique", "");
    parametre_editfield(page.popup_type_fichier, "export", "unique", "");
    // The page's own pass after those failures still exports and adds no report.
    page.import_export_parametres("init", "export");
    EXPECT_EQ(rapports.textes,
              QStringList({rapport("edit_field", "erreur dictionnaire_parametres inconnue"),
                           rapport("checkbox", "erreur dictionnaire_parametres inconnue"),
                           rapport("popup", "erreur dictionnaire_parametres inconnue"),
                           rapport("edit_field", "erreur dictionnaire_parametres inconnue"),
                           rapport("edit_field", "erreur dictionnaire_parametres inconnue")}));
    EXPECT_EQ(dictionnaire_parametres->value("unique_ch_prix"), QVariant("150"));
    // The nameless field leaves no key made of the group and an empty name.
    EXPECT_FALSE(dictionnaire_parametres->contains("unique_"));
}

TEST_F(Parametres, WithoutADictionaryEveryBinderReportsAndBindsNothing) {
    // Without a dictionary every binder below fails.
    dictionnaire_parametres.reset();
    participants::page_unique page;
    page.ch_prix->setText("150");
    page.popup_type_fichier->setCurrentIndex(1);
    std::int32_t entier = 3;
    bool b = true;
    double d = 1.5;
    QList<std::int32_t> liste{1};
    // The page's import reports its two edit fields, then its two popups, then its check box.
    page.import_export_parametres("init", "import");
    parametre_integer(entier, "import", "main", "contenu", 0);
    // An export reports as well, since the dictionary is missing in either direction.
    parametre_boolean(b, "export", "globale", "aide", false);
    parametre_double(d, "import", "version", "v", 0);
    parametre_tableau_integer(liste, "import", "onglets", "contenu", "");
    const QString inconnue = "erreur dictionnaire_parametres inconnue";
    EXPECT_EQ(rapports.textes,
              QStringList({rapport("edit_field", inconnue), rapport("edit_field", inconnue),
                           rapport("popup", inconnue), rapport("popup", inconnue),
                           rapport("checkbox", inconnue), rapport("integer", inconnue),
                           rapport("boolean", inconnue), rapport("double", inconnue),
                           rapport("tableau_integer", inconnue)}));
    EXPECT_EQ(page.ch_prix->text(), "150");
    EXPECT_EQ(page.popup_type_fichier->currentIndex(), 1);
    EXPECT_EQ(entier, 3);
    EXPECT_EQ(d, 1.5);
    EXPECT_EQ(liste, QList<std::int32_t>{1});
    // The binders report without creating a dictionary.
    EXPECT_FALSE(dictionnaire_parametres.has_value());
    // Unlike the binders, parametre_renomme throws echec_parametre when the dictionary is missing.
    EXPECT_THROW(parametre_renomme("a", "b", "c", "d"), echec_parametre);
}

TEST_F(Parametres, ReportsNameTheKindOfFailure) {
    // erreur_parametre maps each genre_echec to its wording; inconnu gets the generic text.
    erreur_parametre(genre_echec::clef_absente, "integer");
    erreur_parametre(genre_echec::indice_hors_limites, "popup");
    erreur_parametre(genre_echec::inconnu, "tableau_integer");
    EXPECT_EQ(rapports.textes,
              QStringList({rapport("integer", "Key not in the dictionary"),
                           rapport("popup", "The index of the key is out of bounds!"),
                           rapport("tableau_integer", "erreur dictionnaire_parametres inconnue")}));
}

TEST_F(Parametres, AFailingOwnerEndsThePassSilently) {
    participants::application app;
    participants::fenetre fenetre;
    app.menu_aide_contextuelle.setChecked(true);
    fenetre.contenu = 2;
    fenetre.page.ch_prix->setText("150");
    // echoue makes the main window's pass fail.
    fenetre.echoue = true;
    import_export_parametres("init", "export");
    // One report for the whole pass, without a binder name.
    EXPECT_EQ(rapports.textes, QStringList{"erreur import_export_parametres"});
    // The application's entry and the window's own entry are written before the failure; only the
    // page after it is skipped.
    EXPECT_EQ(dictionnaire_parametres->value("globale_aide"), QVariant(true));
    EXPECT_EQ(dictionnaire_parametres->value("main_contenu"), QVariant("2"));
    EXPECT_FALSE(dictionnaire_parametres->contains("unique_ch_prix")) << "the page was not reached";
}

TEST_F(Parametres, WithoutTheShellThePassReportsAndBindsNothing) {
    // With no application or main window alive, the pass reports once and writes nothing.
    import_export_parametres("init", "export");
    EXPECT_EQ(rapports.textes, QStringList{"erreur import_export_parametres"});
    EXPECT_TRUE(dictionnaire_parametres->isEmpty());
    {
        // The application exists only within this block, so the pass binds it and then reports the
        // missing main window.
        participants::application app;
        import_export_parametres("init", "export");
        EXPECT_EQ(app.passages, QStringList{"init/export"});
    }
    EXPECT_EQ(rapports.textes.size(), 2) << "no main window";
    EXPECT_TRUE(dictionnaire_parametres->contains("globale_aide"));
}
