#include "frmCollection.h"

#include "CollectionExport.h"
#include "ColumnFit.h"
#include "ComboBoxAccessible.h"
#include "CollectionModel.h"
#include "CollectionSession.h"
#include "CollectionTableProxy.h"
#include "DatSet.h"
#include "KatakanaFont.h"
#include "WindowAccessible.h"
#include "WindowDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace {

const QString settingsGroup = QStringLiteral("Settings/");
const QString windowCaption = QStringLiteral("Tamaro Header - Collection");
const QString datFilter = QStringLiteral("DAT Files (*.dat *.xml);;All Files (*.*)");
const QString csvFilter = QStringLiteral("CSV File (*.csv)");
const QString jsonFilter = QStringLiteral("JSON File (*.json)");

// The room each column takes at first, besides its title's: a column whose
// content has a fixed form is as wide as its sample and never narrower; the
// others want so many average characters and make do with fewer when the
// screen is narrow. The Title column counts in the katakana font's.
struct ColumnSpace
{
    int wanted;         // characters; 0: the sample's width
    int least;          // characters; 0: the sample's width
    const char *sample; // the widest usual content; null for none
};
constexpr ColumnSpace columnSpace[CollectionModel::ColumnCount] = {
    {28, 14, nullptr},                                       // File
    {20, 10, nullptr},                                       // Title
    {20, 10, nullptr},                                       // Romaji
    {0, 0, "01"},                                            // Maker
    {18, 8, nullptr},                                        // Maker Name
    {0, 0, "VMCJ"},                                          // Game Code
    {0, 0, "1.255"},                                         // Version
    {0, 0, "1023 bytes"},                                    // Size
    {0, 0, "FFFFFFFF"},                                      // CRC32
    {0, 10, "ffffffffffffffffffffffffffffffffffffffff"},     // SHA-1
    {28, 12, nullptr},                                       // DAT
    {20, 8, nullptr},                                        // Lint
    {32, 14, nullptr},                                       // Problem
};
// What the window itself may take of the screen's width for its frame.
constexpr int windowFrameRoom = 16;

// The name screen readers read for a control captioned text: the caption
// without its access-key marker and its colon.
void nameAfter(QWidget *control, QString text)
{
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    text.replace(QStringLiteral("&&"), QStringLiteral("&"));
    if (text.endsWith(u':'))
        text.chop(1);
    control->setAccessibleName(text);
}

template<typename Widget>
Widget *makeControl(QWidget *parent, const char *name)
{
    auto *widget = new Widget(parent);
    widget->setObjectName(QLatin1StringView(name));
    return widget;
}

QPushButton *makeButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = makeControl<QPushButton>(parent, name);
    button->setText(text);
    nameAfter(button, text);
    // Buttons never take Enter from the table (it opens the row).
    button->setAutoDefault(false);
    return button;
}

} // namespace

QString frmCollection::datKey(int number)
{
    return QStringLiteral("Collection DAT #%1").arg(number);
}

const QString frmCollection::columnsKey = QStringLiteral("Collection Columns");
const QString frmCollection::hideMissingKey = QStringLiteral("Collection Hide Missing");
const QString frmCollection::folderKey = QStringLiteral("Collection Folder");

QString frmCollection::lastFolder(QSettings &store)
{
    const QString folder = store.value(settingsGroup + folderKey).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

frmCollection::frmCollection(const Environment &environment, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_environment(environment)
    , m_store(*environment.store)
    , m_dialogs(*environment.dialogs)
{
    setObjectName(QStringLiteral("frmCollection"));
    setWindowTitle(windowCaption);
    // A window of its own to screen readers, not a part of the main window's.
    WindowAccessible::describe(this);

    m_session = new CollectionSession(this);
    if (!m_environment.libraryPath.isEmpty())
        m_session->setLibraryPath(m_environment.libraryPath);
    m_session->setReaderCount(m_environment.readerCount);
    m_session->setDefaultDat(m_environment.defaultDat);
    m_model = &m_session->model();
    m_proxy = new CollectionTableProxy(this);
    m_proxy->setSourceModel(m_model);

    CreateLayout();

    connect(m_session, &CollectionSession::progress, this, &frmCollection::showProgress);
    connect(m_session, &CollectionSession::finished, this, &frmCollection::readFinished);
    connect(m_session, &CollectionSession::datsRead, this, &frmCollection::datsRead);
    // Said in the window, never in a box.
    connect(m_session, &CollectionSession::noticeChanged, this, &frmCollection::showCounts);
    // The counts are told once the rows have settled: the proxy reports removals
    // while its model still holds the rows, and a batch brings many changes.
    m_countsTimer.setSingleShot(true);
    m_countsTimer.setInterval(0);
    connect(&m_countsTimer, &QTimer::timeout, this, &frmCollection::showCounts);
    const auto countLater = [this] { m_countsTimer.start(); };
    for (QAbstractItemModel *model : std::initializer_list<QAbstractItemModel *>{m_model, m_proxy}) {
        connect(model, &QAbstractItemModel::rowsInserted, this, countLater);
        connect(model, &QAbstractItemModel::rowsRemoved, this, countLater);
        connect(model, &QAbstractItemModel::modelReset, this, countLater);
        connect(model, &QAbstractItemModel::dataChanged, this, countLater);
        connect(model, &QAbstractItemModel::layoutChanged, this, countLater);
    }
}

frmCollection::~frmCollection()
{
    // The readers end before the table that shows their rows goes.
    delete m_session;
    m_session = nullptr;
}

void frmCollection::CreateLayout()
{
    lblFolder = makeControl<QLabel>(this, "lblFolder");
    lblFolder->setTextFormat(Qt::PlainText);

    lblFilter = makeControl<QLabel>(this, "lblFilter");
    lblFilter->setText(QStringLiteral("&Filter:"));
    txtFilter = makeControl<QLineEdit>(this, "txtFilter");
    txtFilter->setClearButtonEnabled(true);
    txtFilter->setPlaceholderText(QStringLiteral("Text in any column"));
    // Room for the hint and the button that clears the box.
    txtFilter->setMinimumWidth(txtFilter->fontMetrics().horizontalAdvance(txtFilter->placeholderText())
                               + 2 * txtFilter->sizeHint().height());
    lblFilter->setBuddy(txtFilter);
    nameAfter(txtFilter, lblFilter->text());
    // The box's own button that empties it shows only an icon: named for screen readers.
    for (QToolButton *clear : txtFilter->findChildren<QToolButton *>()) {
        clear->setAccessibleName(QStringLiteral("Clear filter"));
        clear->setToolTip(QStringLiteral("Clear filter"));
    }
    chkHideMissing = makeControl<QCheckBox>(this, "chkHideMissing");
    chkHideMissing->setText(QStringLiteral("&Hide missing"));
    nameAfter(chkHideMissing, chkHideMissing->text());
    chkHideMissing->setToolTip(QStringLiteral("Hide the DAT entries that no image matches"));

    // The header's sort, from the keyboard too.
    lblSort = makeControl<QLabel>(this, "lblSort");
    lblSort->setText(QStringLiteral("&Sort by:"));
    cmbSort = makeControl<QComboBox>(this, "cmbSort");
    cmbSort->addItem(QStringLiteral("Order read"));
    for (int column = 0; column < CollectionModel::ColumnCount; ++column)
        cmbSort->addItem(CollectionModel::columnTitle(column));
    lblSort->setBuddy(cmbSort);
    // Named by its label, its column the value (Qt's own description names it by its item).
    ComboBoxAccessible::describe(cmbSort);
    nameAfter(cmbSort, lblSort->text());
    chkDescending = makeControl<QCheckBox>(this, "chkDescending");
    chkDescending->setText(QStringLiteral("&Descending"));
    nameAfter(chkDescending, chkDescending->text());

    lblDat = makeControl<QLabel>(this, "lblDat");
    lblDat->setTextFormat(Qt::PlainText);
    cmdAddDat = makeButton(this, "cmdAddDat", QStringLiteral("&Add DAT..."));
    // One DAT taken off the DATs chosen: chosen from its menu.
    cmdRemoveDat = makeButton(this, "cmdRemoveDat", QStringLiteral("Re&move DAT"));
    cmdRemoveDat->setMenu(new QMenu(cmdRemoveDat));
    cmdRemoveDat->menu()->setObjectName(QStringLiteral("mnuRemoveDat"));
    cmdClearDats = makeButton(this, "cmdClearDats", QStringLiteral("C&lear DATs"));
    cmdReload = makeButton(this, "cmdReload", QStringLiteral("&Reload"));
    cmdExport = makeButton(this, "cmdExport", QStringLiteral("&Export..."));

    tblImages = makeControl<QTableView>(this, "tblImages");
    tblImages->setModel(m_proxy);
    tblImages->setAccessibleName(QStringLiteral("Images"));
    tblImages->setSortingEnabled(true);
    // Rows as read until a column is chosen.
    tblImages->sortByColumn(-1, Qt::AscendingOrder);
    tblImages->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblImages->setSelectionMode(QAbstractItemView::SingleSelection);
    tblImages->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblImages->setWordWrap(false);
    tblImages->setTabKeyNavigation(false);
    tblImages->verticalHeader()->setVisible(false);
    tblImages->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView *header = tblImages->horizontalHeader();
    header->setSectionsMovable(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    // The title in the font that draws the half-width katakana, as the main window's.
    m_proxy->setTitleFont(KatakanaFont::font(tblImages->font().pointSizeF()));
    // Rows one line high, in whichever font is the taller.
    const int lineHeight = std::max(tblImages->fontMetrics().height(),
                                    QFontMetrics(KatakanaFont::font(tblImages->font().pointSizeF())).height());
    tblImages->verticalHeader()->setDefaultSectionSize(lineHeight + 6);
    m_proxy->setMissingBrush(tblImages->palette().brush(QPalette::Disabled, QPalette::Text));
    // Files not read stand out beside their names: their Problem column may be out of view.
    m_proxy->setProblemIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, tblImages));

    prgRead = makeControl<QProgressBar>(this, "prgRead");
    prgRead->setAccessibleName(QStringLiteral("Reading the folder"));
    cmdCancel = makeButton(this, "cmdCancel", QStringLiteral("&Cancel"));
    lblStatus = makeControl<QLabel>(this, "lblStatus");
    lblStatus->setTextFormat(Qt::PlainText);
    prgRead->setVisible(false);
    cmdCancel->setVisible(false);

    auto *top = new QHBoxLayout;
    top->addWidget(lblFilter);
    top->addWidget(txtFilter, 1);
    top->addWidget(chkHideMissing);
    top->addSpacing(12);
    top->addWidget(lblSort);
    top->addWidget(cmbSort);
    top->addWidget(chkDescending);
    top->addSpacing(12);
    top->addWidget(cmdReload);
    top->addWidget(cmdExport);
    auto *dats = new QHBoxLayout;
    dats->addWidget(lblDat, 1);
    dats->addWidget(cmdAddDat);
    dats->addWidget(cmdRemoveDat);
    dats->addWidget(cmdClearDats);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lblStatus, 1);
    bottom->addWidget(prgRead);
    bottom->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblFolder);
    layout->addLayout(top);
    layout->addLayout(dats);
    layout->addWidget(tblImages, 1);
    layout->addLayout(bottom);
    const QList<QWidget *> order{txtFilter, chkHideMissing, cmbSort, chkDescending, cmdReload, cmdExport, cmdAddDat, cmdRemoveDat, cmdClearDats, tblImages,
                                 cmdCancel};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Every column shown whole at first (its title, and the content of a
    // fixed form), the window as wide as they need within the screen.
    const QList<int> widths = startColumnWidths();
    for (int column = 0; column < CollectionModel::ColumnCount; ++column)
        header->resizeSection(column, widths[column]);
    restoreColumns();
    chkHideMissing->setChecked(m_store.value(settingsGroup + hideMissingKey).toString() == QStringLiteral("True"));
    m_model->setMissingShown(!chkHideMissing->isChecked());

    connect(txtFilter, &QLineEdit::textChanged, m_proxy, &CollectionTableProxy::setFilterText);
    connect(chkHideMissing, &QCheckBox::toggled, this, [this](bool hide) {
        m_model->setMissingShown(!hide);
        m_store.setValue(settingsGroup + hideMissingKey, hide ? QStringLiteral("True") : QStringLiteral("False"));
    });
    connect(cmdAddDat, &QPushButton::clicked, this, &frmCollection::cmdAddDat_Click);
    connect(cmdClearDats, &QPushButton::clicked, this, &frmCollection::cmdClearDats_Click);
    connect(cmdReload, &QPushButton::clicked, this, &frmCollection::cmdReload_Click);
    connect(cmdExport, &QPushButton::clicked, this, &frmCollection::cmdExport_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmCollection::cmdCancel_Click);
    // Double-click or Enter.
    connect(tblImages, &QAbstractItemView::activated, this, &frmCollection::rowActivated);
    connect(header, &QHeaderView::sectionResized, this, &frmCollection::saveColumns);
    connect(header, &QHeaderView::sectionMoved, this, &frmCollection::saveColumns);
    connect(header, &QHeaderView::sortIndicatorChanged, this, &frmCollection::saveColumns);
    connect(header, &QHeaderView::sortIndicatorChanged, this, &frmCollection::showSort);
    const auto sortAsChosen = [this] {
        tblImages->sortByColumn(cmbSort->currentIndex() - 1,
                                chkDescending->isChecked() ? Qt::DescendingOrder : Qt::AscendingOrder);
    };
    connect(cmbSort, &QComboBox::activated, this, sortAsChosen);
    connect(chkDescending, &QCheckBox::clicked, this, sortAsChosen);
    showSort();
    showChosenDats();

    resize(startWidth(), 480);
}

void frmCollection::showSort()
{
    const QHeaderView *header = tblImages->horizontalHeader();
    const int column = header->sortIndicatorSection();
    const QSignalBlocker blockColumn(cmbSort);
    const QSignalBlocker blockOrder(chkDescending);
    cmbSort->setCurrentIndex(column >= 0 && column < CollectionModel::ColumnCount ? column + 1 : 0);
    chkDescending->setChecked(header->sortIndicatorOrder() == Qt::DescendingOrder);
}

int frmCollection::tableChrome() const
{
    // The layout's margins, the table's frame and its vertical scroll bar.
    const QMargins margins = layout()->contentsMargins();
    return margins.left() + margins.right() + 2 * tblImages->frameWidth()
           + tblImages->verticalScrollBar()->sizeHint().width();
}

int frmCollection::screenWidth() const
{
    const QScreen *shown = parentWidget() ? parentWidget()->screen() : screen();
    return shown ? shown->availableGeometry().width() - windowFrameRoom : INT_MAX;
}

QList<int> frmCollection::startColumnWidths() const
{
    const QHeaderView *header = tblImages->horizontalHeader();
    const QFontMetrics text = tblImages->fontMetrics();
    const QFontMetrics title(m_proxy->titleFont());
    // A cell's text is drawn inside a margin on either side.
    const int padding = 2 * (tblImages->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tblImages) + 1) + 4;
    QList<ColumnFit::Column> columns;
    for (int column = 0; column < CollectionModel::ColumnCount; ++column) {
        const ColumnSpace &space = columnSpace[column];
        const QFontMetrics &metrics = column == CollectionModel::TitleColumn ? title : text;
        const int sample = space.sample ? metrics.horizontalAdvance(QLatin1StringView(space.sample)) + padding : 0;
        const auto width = [&](int characters) {
            return characters == 0 ? sample : characters * metrics.averageCharWidth() + padding;
        };
        const int titleWidth = header->sectionSizeHint(column);
        columns << ColumnFit::Column{std::max(titleWidth, width(space.wanted)), std::max(titleWidth, width(space.least))};
    }
    return ColumnFit::fit(columns, screenWidth() - tableChrome());
}

int frmCollection::startWidth() const
{
    return std::min(tblImages->horizontalHeader()->length() + tableChrome(), screenWidth());
}

bool frmCollection::isReading() const
{
    return m_session->isReading();
}

// ---- The folder and its read ------------------------------------------------

void frmCollection::openFolder(const QString &path)
{
    m_folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    setWindowTitle(windowCaption + QStringLiteral(" - [") + QDir::toNativeSeparators(m_folder) + QStringLiteral("]"));
    lblFolder->setText(QDir::toNativeSeparators(m_folder));
    m_store.setValue(settingsGroup + folderKey, m_folder);
    readFolder();
}

void frmCollection::readFolder()
{
    if (m_folder.isEmpty())
        return;
    m_session->read(m_folder, chosenDats());
    // Shown at once as chosen; those that cannot be read drop out once read.
    lblDat->setText(datText());
    showChosenDats();
    prgRead->setRange(0, 0);
    prgRead->setVisible(true);
    cmdCancel->setVisible(true);
    cmdCancel->setEnabled(true);
    showCounts();
}

void frmCollection::datsRead(const QStringList &failed, const QStringList &problems)
{
    lblDat->setText(datText());
    showCounts();

    // The DATs that could not be read, all in one box; the others are used.
    // The chosen ones are chosen no more, so the box does not come back at
    // every read; MAME's list, which is not chosen, is told once.
    if (problems.isEmpty())
        return;
    QStringList chosen = chosenDats();
    const qsizetype before = chosen.size();
    for (const QString &path : failed)
        chosen.removeAll(path);
    const bool dropped = chosen.size() != before;
    if (dropped) {
        setChosenDats(chosen);
        showChosenDats();
    } else if (m_defaultDatProblemTold) {
        return;
    }
    if (!m_session->defaultDatInUse().isEmpty())
        m_defaultDatProblemTold = true;
    m_dialogs.message(isVisible() ? this : nullptr,
                      QStringLiteral("These DAT files could not be read:\r") + problems.join(u'\r')
                          + (dropped ? QStringLiteral("\rThey are no longer chosen.") : QString()),
                      QStringLiteral("DAT error"), QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok);
}

QString frmCollection::datText() const
{
    QStringList names;
    for (const QString &path : m_session->datsInUse())
        names << QFileInfo(path).fileName();
    if (names.isEmpty())
        return QStringLiteral("DAT: none");
    if (!m_session->defaultDatInUse().isEmpty())
        return QStringLiteral("DAT: MAME's list (") + QDir::toNativeSeparators(m_session->defaultDatInUse())
               + QStringLiteral(")");
    return QStringLiteral("DAT: ") + names.join(QStringLiteral(", "));
}

void frmCollection::showProgress(qint64 done, qint64 total)
{
    // A busy bar while the walk has not counted the files yet.
    if (total < 0) {
        prgRead->setRange(0, 0);
    } else {
        prgRead->setRange(0, int(std::min<qint64>(total, INT_MAX)));
        prgRead->setValue(int(std::min<qint64>(done, INT_MAX)));
    }
    showCounts();
}

void frmCollection::readFinished()
{
    prgRead->setVisible(false);
    cmdCancel->setVisible(false);
    showCounts();
}

void frmCollection::cmdCancel_Click()
{
    cmdCancel->setEnabled(false);
    m_session->cancel();
}

void frmCollection::cmdReload_Click()
{
    readFolder();
}

void frmCollection::showCounts()
{
    // The collection's counts, whatever the filter and the toggle show.
    const CollectionModel::Counts counts = m_model->counts();
    QStringList parts;
    parts << (counts.images == 1 ? QStringLiteral("1 image") : QStringLiteral("%1 images").arg(counts.images));
    if (counts.problems > 0)
        parts << (counts.problems == 1 ? QStringLiteral("1 file not read")
                                       : QStringLiteral("%1 files not read").arg(counts.problems));
    int rows = counts.images + counts.problems;
    if (m_model->datSet()) {
        parts << QStringLiteral("%1 missing").arg(counts.missing);
        rows += counts.missing;
    }
    if (m_proxy->rowCount() != rows)
        parts << QStringLiteral("%1 shown").arg(m_proxy->rowCount());
    QString text = parts.join(QStringLiteral(", "));
    if (isReading())
        text = QStringLiteral("Reading... ") + text;
    else if (m_session->wasCancelled())
        text = QStringLiteral("Reading cancelled: ") + text;
    if (!m_session->notice().isEmpty())
        text += QStringLiteral(" - ") + m_session->notice();
    lblStatus->setText(text);
}

void frmCollection::fileSaved(const QString &path)
{
    m_session->fileSaved(path);
}

// ---- Opening a row ----------------------------------------------------------

void frmCollection::rowActivated(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // Only images open: a missing row has no file, a problem row said why already.
    if (index.data(CollectionModel::KindRole).toInt() != int(CollectionRow::Kind::Image))
        return;
    emit openRequested(index.data(CollectionModel::FileNameRole).toByteArray(),
                       index.data(CollectionModel::ReadOnlyRole).toBool());
}

// ---- DATs -------------------------------------------------------------------

QStringList frmCollection::chosenDats() const
{
    QStringList paths;
    for (int number = 1;; ++number) {
        const QString path = m_store.value(settingsGroup + datKey(number)).toString();
        if (path.isEmpty())
            return paths;
        paths << path;
    }
}

void frmCollection::setChosenDats(const QStringList &paths)
{
    const int before = int(chosenDats().size());
    for (int number = 1; number <= std::max(before, int(paths.size())); ++number) {
        if (number <= paths.size())
            m_store.setValue(settingsGroup + datKey(number), paths[number - 1]);
        else
            m_store.remove(settingsGroup + datKey(number));
    }
}

void frmCollection::cmdAddDat_Click()
{
    const QStringList chosen = chosenDats();
    const QString start = chosen.isEmpty() ? m_folder : QFileInfo(chosen.last()).absolutePath();
    const QString path = m_dialogs.openFileName(this, datFilter, start, QString());
    if (path.isEmpty())
        return;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (chosen.contains(absolute))
        return;
    setChosenDats(chosen + QStringList{absolute});
    readFolder();
}

void frmCollection::showChosenDats()
{
    const QStringList chosen = chosenDats();
    QMenu *menu = cmdRemoveDat->menu();
    // Later, not at once: this may run from one of the items being chosen.
    for (QAction *old : menu->actions()) {
        menu->removeAction(old);
        old->deleteLater();
    }
    for (const QString &path : chosen) {
        // A name with "&" shows it, not an access key.
        QAction *item = menu->addAction(QDir::toNativeSeparators(path).replace(u'&', QStringLiteral("&&")));
        connect(item, &QAction::triggered, this, [this, path] { removeDat(path); });
    }
    cmdRemoveDat->setEnabled(!chosen.isEmpty());
    cmdClearDats->setEnabled(!chosen.isEmpty());
}

void frmCollection::removeDat(const QString &path)
{
    QStringList chosen = chosenDats();
    if (chosen.removeAll(path) == 0)
        return;
    setChosenDats(chosen);
    readFolder();
}

void frmCollection::cmdClearDats_Click()
{
    setChosenDats({});
    readFolder();
}

// ---- Export -----------------------------------------------------------------

void frmCollection::cmdExport_Click()
{
    QString chosenFilter;
    // Where the last export went, else the folder shown.
    const QString start = m_exportFolder.isEmpty() ? m_folder : m_exportFolder;
    const QString path = m_dialogs.saveFileName(this, csvFilter + QStringLiteral(";;") + jsonFilter, start, QString(),
                                                &chosenFilter);
    if (path.isEmpty())
        return;
    m_exportFolder = QFileInfo(path).absolutePath();
    // A name ending in .csv or .json says the format; any other, the filter chosen.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const CollectionExport::Format format =
        suffix == QStringLiteral("csv") || suffix == QStringLiteral("json") ? CollectionExport::formatFor(path)
        : chosenFilter == jsonFilter                                         ? CollectionExport::Format::Json
                                                                             : CollectionExport::Format::Csv;
    const QFileInfo existing(path);
    if (existing.exists() && !existing.isDir()
        && m_dialogs.message(this, path + QStringLiteral(" already exists.\rDo you wish to replace it?"),
                             QStringLiteral("Export"), QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No,
                             QMessageBox::No)
               != QMessageBox::Yes)
        return;

    // The table as shown: its order, its filter, the missing rows when they show.
    QList<CollectionRow> rows;
    rows.reserve(m_proxy->rowCount());
    for (int row = 0; row < m_proxy->rowCount(); ++row)
        rows << m_model->row(m_proxy->mapToSource(m_proxy->index(row, 0)).row());
    // The CSV's columns in the table's order.
    QList<int> columns;
    const QHeaderView *header = tblImages->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual)
        columns << header->logicalIndex(visual);
    QString error;
    if (!CollectionExport::write(path, format, rows, m_model->datSet().get(), &error, columns))
        m_dialogs.message(this, error, QStringLiteral("Export"), QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok);
}

// ---- Columns ------------------------------------------------------------------

void frmCollection::saveColumns()
{
    const QByteArray state = tblImages->horizontalHeader()->saveState();
    m_store.setValue(settingsGroup + columnsKey, QString::fromLatin1(state.toBase64()));
}

void frmCollection::restoreColumns()
{
    const QString stored = m_store.value(settingsGroup + columnsKey).toString();
    if (stored.isEmpty())
        return;
    QHeaderView *header = tblImages->horizontalHeader();
    // A state from another build of the table is dropped as it is.
    if (!header->restoreState(QByteArray::fromBase64(stored.toLatin1())))
        return;
    // The sort the columns were left with is the table's again.
    if (header->sortIndicatorSection() >= 0 && header->sortIndicatorSection() < CollectionModel::ColumnCount)
        tblImages->sortByColumn(header->sortIndicatorSection(), header->sortIndicatorOrder());
}
