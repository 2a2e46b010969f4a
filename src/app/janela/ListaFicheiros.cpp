/*
 * Fills the list box with the names of the files in one folder that match one wildcard pattern.
 * The folder and the pattern are only stored when set, and take effect when Actualiza is called.
 */
#include "app/janela/ListaFicheiros.h"

#include <QDir>
#include <QFileInfo>

ListaFicheiros::ListaFicheiros(QWidget *pai)
    : QListWidget(pai)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
}

bool ListaFicheiros::DefinePasta(const QString &pasta)
{
    if (pasta.isEmpty() || !QFileInfo(pasta).isDir())
        return false;
    pasta_ = pasta;
    return true;
}

void ListaFicheiros::DefinePadrao(const QString &padrao)
{
    padrao_ = padrao;
}

void ListaFicheiros::Actualiza()
{
    // The list is emptied first, so an unset folder or pattern leaves it empty rather than showing
    // old names.
    clear();
    if (pasta_.isEmpty() || padrao_.isEmpty())
        return;
    QDir dir(pasta_);
    // Without QDir::CaseSensitive the pattern ignores case.
    const QStringList nomes = dir.entryList(QStringList{padrao_}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    addItems(nomes);
}

QStringList ListaFicheiros::Nomes() const
{
    QStringList r;
    for (int i = 0; i < count(); ++i)
        r << item(i)->text();
    return r;
}
