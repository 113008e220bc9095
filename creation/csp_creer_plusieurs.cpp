/*
 * Builds the page that turns one text data file into a set of barcode files, one per row, together
 * with a small spinning wait indicator. The constructor creates the controls from the `plan`
 * table, shrinks captions that overflow their controls, connects the handlers, fills the popups
 * and registers the page with `pages_creation`. A run starts from `bt_creer_Action`, which asks
 * for a data file and passes it to `creer_serie`; that checks it, copies it to
 * `fi_lecture_travail` and starts the thread. `serie_commencee`, `initialise_jauge`,
 * `serie_avance` and `serie_terminee` then move the interface through the run. `travail_en_cours`
 * and `interface_active` are the shared state that `maj_interface` reads to enable or disable the
 * settings, which are saved and restored under the section "multiples".
 */
#include "csp_creer_plusieurs.h"

#include "TableInputStream.h"
#include "bibliotheque_divers.h"
#include "bibliotheque_v1.h"
#include "controles_texte.h"
#include "dialogues_fichiers.h"
#include "droits_fichiers.h"
#include "kit_pages.h"
#include "messages.h"
#include "pages_creation.h"
#include "parametres_v1.h"
#include "services_coquille.h"
#include "types_fichiers.h"
#include "w_alerte.h"
#include "w_previsu_table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <utility>

namespace {

// Settings section for every control of this page; older entries are renamed into it on import.
const QString section = QStringLiteral("multiples");

// Shown by `ch_ext_eps_LostFocus` when `extension_acceptable` rejects the typed text; it names the
// same four characters that the check refuses.
const QString refus_extension =
    QStringLiteral("L'extension des fichiers eps ne peut contenir ni barre oblique « / », ni "
                   "retour à la ligne, ni caractère nul !\r\rLa saisie est annulée !");

} // namespace

// ---------------------------------------------------------------------------

roue_attente::roue_attente(QWidget* parent) : QWidget(parent), minuterie(new QTimer(this)) {
    // 80 ms per step over 12 steps gives a full turn of the wheel in about 960 ms.
    minuterie->setInterval(80);
    // Each tick advances the lead spoke modulo 12, so step 11 wraps to 0, and then repaints.
    connect(minuterie, &QTimer::timeout, this, [this] {
        pas = (pas + 1) % 12;
        update();
    });
}

// Draws 12 spokes 30° apart. A spoke's age is how many steps it trails `pas`; the lead spoke is
// opaque and each older one loses 18 of alpha. For example, with pas = 3, spoke 5 has age 10 and
// alpha 255 − 180 = 75.
void roue_attente::paintEvent(QPaintEvent*) {
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    g.translate(width() / 2.0, height() / 2.0);
    // The 2-pixel margin keeps the round caps of the 3-pixel pen inside the widget; for the 35×35
    // `pw_attente`, the radius is 15.5 and each spoke runs from 7.75 to 15.5.
    const double rayon = std::min(width(), height()) / 2.0 - 2;
    for (int i = 0; i < 12; ++i) {
        const int anciennete = (pas - i + 12) % 12;
        g.setPen(QPen(QColor(0, 0, 0, 255 - anciennete * 18), 3, Qt::SolidLine, Qt::RoundCap));
        // Each spoke is drawn straight up from the centre, and the rotation that follows turns the
        // next one by 30°, so twelve spokes cover 360°.
        g.drawLine(QPointF(0, -rayon / 2), QPointF(0, -rayon));
        g.rotate(30);
    }
}

// The timer runs only while the wheel is visible, so a hidden wheel causes no repaints.
void roue_attente::showEvent(QShowEvent*) {
    minuterie->start();
}

// Stops the ticks that `showEvent` started; `pas` keeps its value for the next showing.
void roue_attente::hideEvent(QHideEvent*) {
    minuterie->stop();
}

// ---------------------------------------------------------------------------

namespace {

using enum kit_pages::habit;
using ligne_plan = kit_pages::ligne_plan<csp_creer_plusieurs, QGroupBox, QLabel, QProgressBar,
                                         st_jauge, roue_attente, QComboBox, st_lien, QCheckBox,
                                         QLineEdit, zone_texte, QPushButton>;
using P = csp_creer_plusieurs;

// The page's controls as drawn, in creation order.
const ligne_plan plan[] = {
    {&P::gb_generes, "gb_generes", controle, QRect(10, 149, 622, 135), u"Fichiers générés"},
    {&P::st_extension, "st_extension", legende_grasse, QRect(16, 258, 184, 20),
     u"Extension des fichiers eps"},
    {&P::st_placer_resultat, "st_placer_resultat", legende_grasse, QRect(15, 177, 76, 20),
     u"Les placer"},
    {&P::st_titre, "st_titre", titre_gras, QRect(13, 8, 621, 30),
     u"Créer un ensemble de code-barres"},
    {&P::gb_donnees, "gb_donnees", controle, QRect(10, 55, 621, 88), u"Fichier de données"},
    {&P::st_delimiteur, "st_delimiteur", legende_grasse, QRect(8, 82, 87, 20), u"Délimiteur"},
    {&P::gb_rapport, "gb_rapport", controle, QRect(10, 290, 621, 57), u"Rapports d'exécution"},
    {&P::st_fichier_rapport, "st_fichier_rapport", legende_grasse, QRect(228, 319, 137, 20),
     u"Fichier de rapport"},
    {&P::pb_jauge, "pb_jauge", controle, QRect(69, 360, 202, 20)},
    {&P::st_jauge, "st_jauge", controle, QRect(3, 360, 59, 20), u"previsu"},
    {&P::st_codage, "st_codage", legende_grasse, QRect(302, 82, 59, 20), u"Codage"},
    {&P::pw_attente, "pw_attente", controle, QRect(132, 353, 35, 35)},
    {&P::popup_delimiteur, "popup_delimiteur", controle, QRect(100, 82, 179, 21)},
    {&P::lien_format, "lien_format", controle, QRect(304, 113, 156, 20), u"Format des données…"},
    {&P::popup_codage, "popup_codage", controle, QRect(365, 82, 152, 21)},
    {&P::cb_previsualiser, "cb_previsualiser", controle, QRect(100, 113, 116, 20),
     u"Prévisualiser"},
    {&P::ch_ext_eps, "ch_ext_eps", controle, QRect(205, 255, 80, 22), u".eps"},
    {&P::ch_repertoire, "ch_repertoire", controle, QRect(25, 208, 595, 39)},
    {&P::bt_choisir_repertoire, "bt_choisir_repertoire", controle, QRect(354, 177, 106, 20),
     u"Le choisir…"},
    {&P::bt_ouvrir_repertoire, "bt_ouvrir_repertoire", controle, QRect(472, 177, 93, 20),
     u"L'ouvrir…"},
    {&P::popup_resultats, "popup_resultats", controle, QRect(97, 177, 245, 21)},
    {&P::popup_log, "popup_log", controle, QRect(372, 318, 248, 20)},
    {&P::bt_annuler, "bt_annuler", controle, QRect(283, 360, 70, 20), u"Annuler"},
    {&P::bt_creer, "bt_creer", controle, QRect(485, 360, 135, 20), u"Créer l'ensemble"},
    {&P::bt_verrouiller, "bt_verrouiller", controle, QRect(365, 360, 105, 20), u"verrou"},
    {&P::cb_log, "cb_log", controle, QRect(25, 318, 156, 20), u"Fenêtre d'écran"},
    {&P::bt_enregistrer, "bt_enregistrer", controle, QRect(26, 411, 325, 20),
     u"Enregistrer un exemple de fichier de données"},
};

} // namespace

// The page is fixed at 640×400. Every control named in `plan` exists only after `construit`, so
// all the setup below must follow it.
csp_creer_plusieurs::csp_creer_plusieurs(QWidget* parent) : classe_page(parent) {
    setObjectName(QStringLiteral("csp_creer_plusieurs"));
    setFixedSize(640, 400);
    setFont(kit_pages::police(13));
    kit_pages::construit(this, plan);

    // The range 0–100 is only a placeholder; `initialise_jauge` sets the maximum to the run's
    // total. The gauge and its caption stay hidden until a run begins.
    pb_jauge->setRange(0, 100);
    pb_jauge->setValue(0);
    pb_jauge->setTextVisible(false);
    pb_jauge->hide();
    st_jauge->setFont(kit_pages::police(13));
    st_jauge->hide();
    pw_attente->hide();
    // The extension field stays read-only until it is clicked (see `eventFilter`) and becomes
    // read-only again when it loses focus, which is when its text is checked.
    ch_ext_eps->setReadOnly(true);
    ch_repertoire->setReadOnly(true);
    // The directory path is display-only. Without scroll bars it shows as a plain box, and Tab
    // leaves it instead of inserting a tab.
    ch_repertoire->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ch_repertoire->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ch_repertoire->setTabChangesFocus(true);
    encadre_zone(ch_repertoire);
    // The three report choices; the current index is what `parametre_popup` saves.
    popup_log->addItems({QStringLiteral("sans fichier de rapport"),
                         QStringLiteral("à côté du fichier de données"),
                         QStringLiteral("à côté des fichiers générés")});
    popup_log->setCurrentIndex(0);
    // `bt_annuler` appears only during a run, in the row that `bt_enregistrer` occupies the rest
    // of the time.
    bt_annuler->hide();
    bt_creer->setDefault(true);
    cb_log->setChecked(true);

    // Each field is announced by its caption.
    st_delimiteur->setBuddy(popup_delimiteur);
    st_codage->setBuddy(popup_codage);
    st_placer_resultat->setBuddy(popup_resultats);
    st_extension->setBuddy(ch_ext_eps);
    st_fichier_rapport->setBuddy(popup_log);

    // A caption wider than its control gets the condensed face, then smaller
    // sizes, until it fits: the controls keep their places.
    using kit_pages::resserrement;
    // Only direct children are adjusted, so widgets inside the group boxes' own layouts are left
    // alone.
    for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        kit_pages::ajuste_police(label, label->text(), label->width(), resserrement::condense);
    for (QAbstractButton* bouton : findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
        // The box of a check box and its gap take the left of the control.
        const int marge = qobject_cast<QCheckBox*>(bouton) ? 24 : 12;
        kit_pages::ajuste_police(bouton, bouton->text(), bouton->width() - marge,
                                 resserrement::condense);
    }

    connect(lien_format, &st_lien::Action, this, &csp_creer_plusieurs::lien_format_Action);
    connect(bt_choisir_repertoire, &QPushButton::clicked, this,
            &csp_creer_plusieurs::bt_choisir_repertoire_Action);
    connect(bt_ouvrir_repertoire, &QPushButton::clicked, this,
            &csp_creer_plusieurs::bt_ouvrir_repertoire_Action);
    connect(popup_resultats, &QComboBox::currentIndexChanged, this,
            &csp_creer_plusieurs::popup_resultats_Change);
    connect(bt_annuler, &QPushButton::clicked, this, &csp_creer_plusieurs::bt_annuler_Action);
    connect(bt_creer, &QPushButton::clicked, this, &csp_creer_plusieurs::bt_creer_Action);
    connect(bt_verrouiller, &QPushButton::clicked, this,
            &csp_creer_plusieurs::bt_verrouiller_Action);
    connect(bt_enregistrer, &QPushButton::clicked, this,
            &csp_creer_plusieurs::bt_enregistrer_Action);
    // Routes presses and focus loss on the extension field to `eventFilter`, which drives its
    // read-only editing cycle.
    ch_ext_eps->installEventFilter(this);

    // The popups are filled after the handlers are connected, which is why `popup_resultats_Open`
    // must call its change handler itself.
    popup_delimiteur_Open();
    popup_codage_Open();
    popup_resultats_Open();
    // `plan` places `bt_enregistrer` at y = 411, below the 400-pixel page; this moves it up to the
    // row of `bt_annuler`.
    bt_enregistrer_Open();
    // The plan's initial text becomes the fallback that a refused entry reverts to.
    extension_acceptee = ch_ext_eps->text();

    // The destructor withdraws this registration only if it still points at this page.
    pages_creation::installe_sp_creer_plusieurs(this);
}

// Checking the registration first keeps this destructor from clearing a different page registered
// later.
csp_creer_plusieurs::~csp_creer_plusieurs() {
    if (pages_creation::sp_creer_plusieurs() == this)
        pages_creation::installe_sp_creer_plusieurs(nullptr);
}

// --- Popups -------------------------------------------------------------------

void csp_creer_plusieurs::popup_delimiteur_Open() {
    // Each row's data is the delimiter string. `bt_creer_Action` passes the code of its first
    // character (9 for tab, 59 for ';') to choose the file type in the open dialog.
    popup_delimiteur->addItem(QStringLiteral("tabulation (*.txt)"), QStringLiteral("\t"));
    popup_delimiteur->addItem(QStringLiteral("point-virgule (*.csv)"), QStringLiteral(";"));
    popup_delimiteur->addItem(QStringLiteral("virgule (*.csv)"), QStringLiteral(","));
    popup_delimiteur->addItem(QStringLiteral("barre verticale (*.txt)"), QStringLiteral("|"));
    popup_delimiteur->setCurrentIndex(0);
}

void csp_creer_plusieurs::popup_codage_Open() {
    // The data is the `codage_texte` value as an int; `codage()` gives −1 when the popup has no
    // current row.
    popup_codage->addItem(QStringLiteral("Ascii"), static_cast<int>(codage_texte::ascii));
    popup_codage->addItem(QStringLiteral("Mac Roman"), static_cast<int>(codage_texte::mac_roman));
    popup_codage->addItem(QStringLiteral("Windows ANSI"),
                          static_cast<int>(codage_texte::windows_ansi));
    popup_codage->addItem(QStringLiteral("Unicode UTF-8"), static_cast<int>(codage_texte::utf8));
    popup_codage->addItem(QStringLiteral("Unicode UTF-16"), static_cast<int>(codage_texte::utf16));
    popup_codage->setCurrentIndex(0);
}

void csp_creer_plusieurs::popup_resultats_Open() {
    // The tags "D", "C" and "R" are what `mode_resultats()` returns. In this file only "R" (the
    // default directory) changes anything: it enables the directory controls and requires a
    // directory in `creer_serie`.
    popup_resultats->addItem(QStringLiteral("par un dialogue de sélection"), QStringLiteral("D"));
    popup_resultats->addItem(QStringLiteral("à côté du fichier de données"), QStringLiteral("C"));
    popup_resultats->addItem(QStringLiteral("dans un répertoire par défaut"), QStringLiteral("R"));
    popup_resultats->setCurrentIndex(0);
    popup_resultats_Change(); // the first row was selected before the handler was connected
}

void csp_creer_plusieurs::popup_resultats_Change() {
    // The directory field and chooser are enabled only in mode "R". Opening the directory also
    // needs a non-empty path, so in "R" mode with an empty field only "Le choisir…" is usable.
    const bool defaut = mode_resultats() == u"R";
    ch_repertoire->setEnabled(defaut);
    bt_choisir_repertoire->setEnabled(defaut);
    bt_ouvrir_repertoire->setEnabled(defaut && !texte_zone(*ch_repertoire).isEmpty());
}

QString csp_creer_plusieurs::delimiteur() const {
    return popup_delimiteur->currentData().toString();
}

// An invalid `QVariant` means no row is current; −1 stands apart from every tag added in
// `popup_codage_Open`.
int csp_creer_plusieurs::codage() const {
    const QVariant tag = popup_codage->currentData();
    return tag.isValid() ? tag.toInt() : -1;
}

QString csp_creer_plusieurs::mode_resultats() const {
    return popup_resultats->currentData().toString();
}

bool csp_creer_plusieurs::previsualisation() const {
    return cb_previsualiser->isChecked();
}

// --- Controls -----------------------------------------------------------------

void csp_creer_plusieurs::lien_format_Action() {
    bibliotheque_v1::lance_documentation_html(QStringLiteral("format_fr.html"));
}

// Returning false lets the press reach the field, so the click that unlocks it also places the
// caret.
bool csp_creer_plusieurs::ch_ext_eps_MouseDown() {
    ch_ext_eps->setReadOnly(false);
    return false;
}

// Returning to read-only ends the edit. An accepted text becomes the new fallback; a refused one
// is replaced by the last accepted text before the user is told why.
void csp_creer_plusieurs::ch_ext_eps_LostFocus() {
    ch_ext_eps->setReadOnly(true);
    if (extension_acceptable(ch_ext_eps->text())) {
        extension_acceptee = ch_ext_eps->text();
    } else {
        ch_ext_eps->setText(extension_acceptee);
        message_creer_plusieurs(refus_extension);
    }
}

// Scans every character. For example, ".eps/x" is refused at '/', while ".epsf" passes; an
// extension with no characters passes too.
bool csp_creer_plusieurs::extension_acceptable(const QString& extension) {
    for (const QChar c : extension) {
        if (c == u'/' || c == u'\0' || c == u'\r' || c == u'\n')
            return false;
    }
    return true;
}

// A press is handled only while the field is enabled, and the page locks it through
// `maj_interface`. Both handled cases still fall through to the base filter, since
// `ch_ext_eps_MouseDown` returns false.
bool csp_creer_plusieurs::eventFilter(QObject* objet, QEvent* evenement) {
    if (objet == ch_ext_eps) {
        if (evenement->type() == QEvent::MouseButtonPress && ch_ext_eps->isEnabled())
            return ch_ext_eps_MouseDown();
        // The field's own context menu takes the focus only for a while.
        if (evenement->type() == QEvent::FocusOut &&
            static_cast<QFocusEvent*>(evenement)->reason() != Qt::PopupFocusReason)
            ch_ext_eps_LostFocus();
    }
    return classe_page::eventFilter(objet, evenement);
}

void csp_creer_plusieurs::bt_choisir_repertoire_Action() {
    get_dossier_resultats_defaut();
}

// Nothing is opened when no directory path is available.
void csp_creer_plusieurs::bt_ouvrir_repertoire_Action() {
    const QString dossier = get_folderitem_ch_repertoire();
    if (!dossier.isEmpty())
        bibliotheque_v1::ouvre_adresse(QUrl::fromLocalFile(dossier));
}

void csp_creer_plusieurs::bt_annuler_Action() {
    fi_lecture_reel.clear();
}

// An empty delimiter tag gives code 0 to `filetype_table`. If the open dialog is cancelled,
// `fi_lecture_officiel` is empty and no run is attempted.
void csp_creer_plusieurs::bt_creer_Action() {
    const QString tag = delimiteur();
    const type_fichier type =
        file_table_type::filetype_table(tag.isEmpty() ? 0 : tag.at(0).unicode());
    fi_lecture_officiel = bibliotheque_v1::get_readfolderitem(coquille::w_main_qt(), &type,
                                                              QStringLiteral("lecture"));
    if (!fi_lecture_officiel.isEmpty())
        creer_serie();
}

void csp_creer_plusieurs::bt_verrouiller_Action() {
    interface_active = !interface_active;
    maj_interface();
}

void csp_creer_plusieurs::bt_enregistrer_Action() {
    cree_fichier_donnees();
}

void csp_creer_plusieurs::bt_enregistrer_Open() {
    bt_enregistrer->move(bt_enregistrer->x(), bt_annuler->y());
}

// --- Run ------------------------------------------------------------------------

void csp_creer_plusieurs::creer_serie() {
    // The checks run in this order: a run already under way, then a missing default directory in
    // mode "R", then an empty file name, then a file that is not regular or not readable. Only the
    // first and the last show a message.
    if (travail_en_cours) {
        // A file dropped or opened on the main window during a run: the run
        // keeps its own data file.
        fi_lecture_officiel = fi_lecture_travail;
        message_creer_plusieurs(messages::serie_deja_en_cours);
        return;
    }
    // Returns without a message when the default-directory mode gives no directory.
    if (mode_resultats() == u"R" && get_folderitem_ch_repertoire().isEmpty())
        return;
    if (fi_lecture_officiel.isEmpty())
        return;
    if (!QFileInfo(fi_lecture_officiel).isFile() ||
        !bibliotheque_v1::lecture_permise(fi_lecture_officiel)) {
        message_creer_plusieurs(messages::fichier_protege_ouverture);
        return;
    }
    // The run works on its own copy of the file name, so `fi_lecture_officiel` can be reset during
    // the run (see above) without touching it.
    fi_lecture_travail = fi_lecture_officiel;
    demarre_thread();
}

// The controls that the lock and a running job disable; `maj_interface` applies its rule to each
// of them.
QList<QWidget*> csp_creer_plusieurs::reglages() const {
    return {popup_delimiteur,      popup_codage, cb_previsualiser, popup_resultats,
            bt_choisir_repertoire, ch_ext_eps,   cb_log,           popup_log};
}

void csp_creer_plusieurs::maj_interface() {
    // A run reads its settings as it goes: they stay disabled until it ends.
    // cb_log only decides whether the summary shows at the end, so the lock
    // alone governs it.
    for (QWidget* reglage : reglages()) {
        // Worked cases: when locked, every setting is off; when unlocked during a run, only
        // `cb_log` stays on; when unlocked and idle, all are on except the directory chooser
        // outside mode "R".
        bool actif = interface_active && (reglage == cb_log || !travail_en_cours);
        if (reglage == bt_choisir_repertoire)
            actif = actif && mode_resultats() == u"R";
        reglage->setEnabled(actif);
    }
    // The caption names the action the button will take, which is the opposite of the current
    // state.
    bt_verrouiller->setText(interface_active ? QStringLiteral("Verrouiller")
                                             : QStringLiteral("Déverrouiller"));
    // These three follow only the run, not the lock, so a locked page can still create a set and
    // save an example file.
    for (QPushButton* bouton : {bt_creer, bt_verrouiller, bt_enregistrer})
        bouton->setEnabled(!travail_en_cours);
}

// The focus is recorded twice: before the settings are disabled, and after Qt has moved it.
// `serie_terminee` restores the first only if the focus is still at the second.
void csp_creer_plusieurs::serie_commencee(bool previsualisation) {
    // Qt hands the focus of a control that the run disables to the next one
    // in the chain, often a link that Return would then open.
    focus_avant_serie = window()->focusWidget();
    travail_en_cours = true;
    maj_interface();
    focus_pendant_serie = window()->focusWidget();
    // The wheel is hidden again by `previsualisation_acceptee` once the preview dialog returns, or
    // by `serie_terminee`.
    if (previsualisation)
        pw_attente->show();
}

// Swaps `bt_enregistrer` for `bt_annuler` in their shared row and sets the gauge maximum to
// `total`, so the counts passed to `serie_avance` fill it proportionally.
void csp_creer_plusieurs::initialise_jauge(int total) {
    bt_enregistrer->hide();
    bt_annuler->show();
    pb_jauge->setValue(0);
    pb_jauge->setMaximum(total);
    pb_jauge->show();
    st_jauge->clear();
    st_jauge->show();
}

// The wheel is hidden after the dialog returns, whether the preview was accepted or refused.
bool csp_creer_plusieurs::previsualisation_acceptee(const QStringList& lignes, int nb_colonnes) {
    const bool acceptee =
        w_previsu_table::instance().afficher_questionner(lignes, nb_colonnes, pw_attente);
    pw_attente->hide();
    return acceptee;
}

// The caption is derived from the gauge's value and maximum after each update, so the two always
// match.
void csp_creer_plusieurs::serie_avance(int fait) {
    pb_jauge->setValue(fait);
    st_jauge->affiche_pourcentage(*pb_jauge);
}

// The focus is given back only if the user left it where the run put it, left it on `bt_annuler`
// (about to be hidden), or no widget has it. It must also point at a widget still inside this page
// that is visible and enabled.
void csp_creer_plusieurs::serie_terminee() {
    const QWidget* focus = window()->focusWidget();
    const bool focus_a_rendre = !focus || focus == focus_pendant_serie || focus == bt_annuler;
    copie_reglages.reset();
    // Left by a run that failed before its finish step: its disk thread
    // removes the files written and not named, on its own.
    ecriture.reset();
    pw_attente->hide();
    bt_enregistrer->show();
    pb_jauge->setValue(0);
    pb_jauge->hide();
    st_jauge->hide();
    bt_annuler->hide();
    // `travail_en_cours` must be cleared before `maj_interface`, so that the settings are enabled
    // again before the `isEnabled` check on the recorded focus widget.
    travail_en_cours = false;
    maj_interface();
    if (focus_a_rendre && focus_avant_serie && isAncestorOf(focus_avant_serie) &&
        focus_avant_serie->isVisible() && focus_avant_serie->isEnabled())
        focus_avant_serie->setFocus(Qt::ActiveWindowFocusReason);
    // Clearing both pointers keeps a later run from comparing against widgets recorded by this
    // one.
    focus_avant_serie = nullptr;
    focus_pendant_serie = nullptr;
}

// Every message of this page goes through the shared alert dialog, shown modally over the main
// window.
void csp_creer_plusieurs::message_creer_plusieurs(const QString& texte) {
    w_alerte::instance().message(texte, QString());
}

// Applies the same open-directory rule as `popup_resultats_Change`, since the path may have
// changed while the page was hidden.
void csp_creer_plusieurs::montrer() {
    maj_interface();
    bt_ouvrir_repertoire->setEnabled(!texte_zone(*ch_repertoire).isEmpty() &&
                                     mode_resultats() == u"R");
}

// --- Settings -------------------------------------------------------------------

void csp_creer_plusieurs::import_export_parametres(const QString& genre, const QString& sens) {
    // Runs only on the initial import when `niveau_version_preferences` is above 0. It moves the
    // entries of the older section into "multiples"; `rbt_resultats` becomes `popup_resultats`,
    // and the other four keep their names.
    if (genre == u"init" && sens == u"import" && parametres_v1::niveau_version_preferences > 0) {
        const QString ancienne = QStringLiteral("valdorin");
        parametres_v1::parametre_renomme(ancienne, QStringLiteral("rbt_resultats"), section,
                                         QStringLiteral("popup_resultats"));
        for (const char* nom : {"ch_repertoire", "popup_log", "popup_delimiteur", "ch_ext_eps"})
            parametres_v1::parametre_renomme(ancienne, QString::fromLatin1(nom), section,
                                             QString::fromLatin1(nom));
    }
    // The same calls serve import and export, in the same order; −1 and the other trailing values
    // are the defaults passed for each setting.
    parametres_v1::parametre_popup(popup_delimiteur, sens, section, -1);
    parametres_v1::parametre_popup(popup_codage, sens, section, -1);
    parametres_v1::parametre_checkbox(cb_previsualiser, sens, section, false);
    parametres_v1::parametre_popup(popup_resultats, sens, section, -1);
    parametres_v1::parametre_editfield(ch_repertoire, sens, section, QString());
    parametres_v1::parametre_editfield(ch_ext_eps, sens, section, QString());
    if (sens == u"import") {
        // A hand-edited file may hold an extension the field would refuse.
        if (extension_acceptable(ch_ext_eps->text()))
            extension_acceptee = ch_ext_eps->text();
        else
            ch_ext_eps->setText(extension_acceptee);
    }
    parametres_v1::parametre_checkbox(cb_log, sens, section, true);
    parametres_v1::parametre_popup(popup_log, sens, section, -1);
    // The lock state is kept under the key "actif" and defaults to unlocked.
    parametres_v1::parametre_boolean(interface_active, sens, section, QStringLiteral("actif"),
                                     true);
    // Imported values may change the mode or the path without going through the connected
    // handler's conditions, so the directory controls are recomputed here.
    popup_resultats_Change();
}

// --- Training texts -------------------------------------------------------------

void csp_creer_plusieurs::formation_page(QString& message, QString&) {
    // Only the first reference is filled; the second is left untouched.
    message = QStringLiteral(
        "Cet écran permet d'obtenir un ensemble de fichiers code-barres par lecture d'un fichier "
        "de données.\r\rLe fichier de données doit être au format texte.\r\rChaque ligne de ce "
        "fichier de données produira un fichier code-barres.");
}

void csp_creer_plusieurs::formation_controles() {
    // Each pair links a control with its help text for the training mode.
    const std::pair<QWidget*, QString> aides[] = {
        {popup_delimiteur,
         QStringLiteral("Ce menu permet de choisir le délimiteur à rechercher entre les "
                        "différentes colonnes du fichier de données.")},
        {popup_codage,
         QStringLiteral("Ce menu permet de choisir le codage du fichier de données.\rLorsque le "
                        "fichier de données ne mémorise pas de caractères accentués, les réglages "
                        "Ascii, Mac Roman, Windows ANSI et Unicode UTF-8 fourniront un résultat "
                        "identique.\rLe réglage Unicode UTF-16 traitera correctement les "
                        "sous-codages BigEndian et LittleEndian pour autant que les caractères "
                        "d'en-tête standardisés FEFF ou FFFE soient présents. En leur absence, "
                        "seul le sous-codage natif du processeur sera correctement traité.")},
        {cb_previsualiser,
         QStringLiteral("Cochez cette case pour prévisualiser les données du fichier telles que le "
                        "logiciel les voit en fonction des réglages de délimiteur et de "
                        "codage.\r\rCette prévisualisation permettra de valider ces réglages avant "
                        "de créer les code-barres.")},
        {lien_format,
         QStringLiteral("Ce lien amène à une description du format attendu pour le fichier de "
                        "données.")},
        {popup_resultats,
         QStringLiteral(
             "Ce menu permet de choisir comment ou où vous souhaitez obtenir les fichiers "
             "code-barres générés.")},
        {bt_choisir_repertoire,
         QStringLiteral("Ce bouton permet de changer le répertoire dans lequel les fichiers "
                        "code-barres seront générés par défaut.")},
        {bt_ouvrir_repertoire,
         QStringLiteral("Lorsqu'un répertoire par défaut a été choisi, ce bouton permet de "
                        "l'ouvrir.")},
        {ch_repertoire,
         QStringLiteral(
             "Ce champ présente le chemin du répertoire dans lequel les fichiers code-barres "
             "seront générés par défaut.")},
        {ch_ext_eps,
         QStringLiteral("Entrez ici l'extension que vous souhaitez adjoindre au nom des fichiers "
                        "EPS générés, par exemple «\u00A0.eps\u00A0» ou «\u00A0.epsf\u00A0» ou "
                        "«\u00A0.epsi\u00A0». Aucun contrôle n'est effectué sur cette saisie qui "
                        "est totalement libre.")},
        {cb_log,
         QStringLiteral("Cochez cette case pour obtenir, après traitement d'un fichier de données, "
                        "un rapport d'exécution dans une fenêtre s'ouvrant à l'écran.\r\rCe "
                        "rapport indique le nombre de fichiers code-barres générés et celui des "
                        "erreurs rencontrées.")},
        {popup_log,
         QStringLiteral("Un fichier de rapport peut-être automatiquement créé après traitement "
                        "d'un fichier de données.\r\rIl renseigne sur les fichiers code-barres "
                        "générés et détaille les erreurs rencontrées.\r\rCe menu permet de choisir "
                        "si et où ces fichiers de rapport seront enregistrés, pour autant que ce "
                        "soit dans un répertoire autorisé en écriture.")},
        {bt_creer,
         QStringLiteral("Ce bouton permet de choisir un fichier de données pour le prévisualiser "
                        "au besoin puis lancer la génération des fichiers code-barres.\r\rVous "
                        "pouvez aussi glisser-déposer un fichier de données dans la fenêtre du "
                        "logiciel ou sur son icône.")},
        {bt_verrouiller,
         QStringLiteral("Ce bouton permet de verrouiller ou de déverrouiller les réglages de cet "
                        "onglet.\r\rUtilisez-le pour protéger ces réglages d'une modification "
                        "malencontreuse.")},
        {bt_annuler,
         QStringLiteral(
             "Ce bouton permet d'arrêter le travail de génération de fichiers "
             "code-barres en cours. Il n'est actif que lorsqu'un travail est en cours.")},
        {bt_enregistrer,
         QStringLiteral("Cliquez sur ce bouton pour enregistrer un fichier texte qui mémorisera un "
                        "en-tête XML répertoriant les réglages de cet onglet, suivi par une ligne "
                        "mémorisant les données de l'onglet «\u00A0Créer un "
                        "code-barres\u00A0».\r\rCe fichier texte vous servira de modèle pour "
                        "l'obtention par un autre logiciel -\u00A0par exemple par une base de "
                        "données des titres et des éditions\u00A0- d'un fichier de données "
                        "multi-lignes utilisable depuis cet onglet.")},
    };
    // Every text is registered with an empty third argument.
    for (const auto& [controle, message] : aides)
        ajout_controle_formation(controle, message, QString());
}
