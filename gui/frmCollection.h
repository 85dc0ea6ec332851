// The collection window: a folder of images as a live table, one row per
// image (loose or inside an archive), per file that could not be read and per
// DAT entry no image matches.
//
// The folder is read in the background (CollectionSession) while the window
// stays usable: rows appear as they are read, a progress bar with a Cancel
// button shows the read. The table sorts by any column, a filter box keeps
// the rows with its text in any column, and a toggle hides the missing rows.
// The DATs the images are checked against are chosen here and remembered in
// the settings; without any, MAME's list is used where it is installed. The
// folder is watched: files added, changed or removed outside update their
// rows. Export writes the table as shown to CSV or JSON.
//
// Activating a row (double-click or Enter) asks the main window to open its
// image (openRequested); the main window's saves come back through
// fileSaved(), which reads the row again.
#ifndef FRMCOLLECTION_H
#define FRMCOLLECTION_H

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class CollectionModel;
class CollectionSession;
class CollectionTableProxy;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QProgressBar;
class QPushButton;
class QSettings;
class QTableView;
class WindowDialogs;

class frmCollection : public QWidget
{
    Q_OBJECT

public:
    // What the window works with, handed in so tests can point it elsewhere.
    struct Environment
    {
        // The per-user settings; must outlive the window.
        QSettings *store = nullptr;
        // Message boxes and file dialogs; must outlive the window.
        WindowDialogs *dialogs = nullptr;
        // The Tamaro library the reads bind.
        QString libraryPath;
        // MAME's list of the console's cartridges where it is installed, or
        // empty: the DAT used when none is chosen.
        std::function<QString()> defaultDat;
        // How many files are read at once; 0: as many as the processor has threads.
        int readerCount = 0;
    };

    // The settings keys: the DATs chosen ("Collection DAT #1" and on), the
    // table's columns (their order and widths) and the missing rows' toggle.
    static QString datKey(int number);
    static const QString columnsKey;
    static const QString hideMissingKey;
    // The last folder opened, where File > Open Folder... starts the next time.
    static const QString folderKey;
    // That folder, as the settings in store hold it, while it is a folder; else empty.
    static QString lastFolder(QSettings &store);

    explicit frmCollection(const Environment &environment, QWidget *parent = nullptr);
    ~frmCollection() override;

    // Shows the folder at path: reads it (again) with the DATs chosen, and
    // watches it.
    void openFolder(const QString &path);
    const QString &folder() const { return m_folder; }
    // Whether the folder's read is under way.
    bool isReading() const;

    // The DATs chosen, as the settings hold them.
    QStringList chosenDats() const;
    // The DATs the rows are checked against (MAME's list when none is chosen),
    // as the window names them; empty for none.
    QString datText() const;

    CollectionModel &model() { return *m_model; }
    CollectionTableProxy &proxy() { return *m_proxy; }

    // Controls (also their objectName).
    QLabel *lblFolder = nullptr;
    QLabel *lblFilter = nullptr;
    QLineEdit *txtFilter = nullptr;
    QCheckBox *chkHideMissing = nullptr;
    QLabel *lblSort = nullptr;
    QComboBox *cmbSort = nullptr;
    QCheckBox *chkDescending = nullptr;
    QLabel *lblDat = nullptr;
    QPushButton *cmdAddDat = nullptr;
    QPushButton *cmdRemoveDat = nullptr;
    QPushButton *cmdClearDats = nullptr;
    QPushButton *cmdReload = nullptr;
    QPushButton *cmdExport = nullptr;
    QTableView *tblImages = nullptr;
    QProgressBar *prgRead = nullptr;
    QPushButton *cmdCancel = nullptr;
    QLabel *lblStatus = nullptr;

public slots:
    // The main window wrote an image to path: its row (when the folder holds
    // it) is read again.
    void fileSaved(const QString &path);

    void cmdAddDat_Click();
    // Takes the DAT at path (as chosenDats() names it) off the DATs chosen
    // and reads the folder again; cmdRemoveDat's menu offers each.
    void removeDat(const QString &path);
    void cmdClearDats_Click();
    void cmdReload_Click();
    void cmdExport_Click();
    void cmdCancel_Click();

signals:
    // A row was activated: the image at fileName (its path, or
    // "ARCHIVE#MEMBER" for an archive's member, then readOnly) is to be opened.
    void openRequested(const QByteArray &fileName, bool readOnly);

private:
    void CreateLayout();
    void rowActivated(const QModelIndex &index);
    // Reads the DATs chosen (or MAME's list) and reads the folder against them.
    void readFolder();
    // The DATs readFolder() asked for are read and the folder's read has
    // started: the DATs that failed are told, and chosen no more.
    void datsRead(const QStringList &failed, const QStringList &problems);
    void setChosenDats(const QStringList &paths);
    // The DAT buttons as the DATs chosen are: Remove DAT's menu, and both
    // buttons enabled while any is chosen.
    void showChosenDats();
    void readFinished();
    void showProgress(qint64 done, qint64 total);
    void showCounts();
    void saveColumns();
    void restoreColumns();
    // The sort list and its order as the header's sort is.
    void showSort();
    // The columns' widths at first: each shows its title and its usual
    // content, together within the screen's width (ColumnFit).
    QList<int> startColumnWidths() const;
    // The width the window starts with: room for every column, within the screen's.
    int startWidth() const;
    // The width the window takes beside the table's columns.
    int tableChrome() const;
    // The width of the screen the window opens on, less its frame's.
    int screenWidth() const;

    Environment m_environment;
    QSettings &m_store;
    WindowDialogs &m_dialogs;
    // The folder, its read, its watch and its DATs; the rows are its model's.
    CollectionSession *m_session = nullptr;
    CollectionModel *m_model = nullptr;
    CollectionTableProxy *m_proxy = nullptr;
    QString m_folder;
    // Whether MAME's list was said to be unreadable: it is not said again.
    bool m_defaultDatProblemTold = false;
    QTimer m_countsTimer;
    // The folder the last export was written to; empty before the first.
    QString m_exportFolder;
};

#endif
