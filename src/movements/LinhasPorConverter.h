#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <unordered_set>
#include <vector>

class DocumentosDaChave;
class Ligacao;

// A product line's key columns and date, as stored. A Null column reads as
// SemValor, which equals no document's value.
struct LinhaDaChave {
    int32_t numRegisto = 0;
    QString clie, forn, num1, num2, num3, tipo, data;
};

// The unconverted ZdPr03 lines of a section, read once, each filed under the
// documents that may take it, so that a document finds its lines without
// reading those of its key's other documents and years. Read on first use,
// after the section's delete first has set its lines back; a line posted by
// the section (its unit committed) is no longer handed out.
class LinhasPorConverter {
public:
    // The names of the documents a line may go to (ChaveLinhas for the
    // values compared as the server compares them).
    using Donos = std::function<void(const LinhaDaChave &linha, QStringList &donos)>;

    static const QString SemValor;

    LinhasPorConverter(Ligacao &staging, Donos donos);

    // The lines filed under the document not yet posted, in NumRegisto order.
    std::vector<int32_t> Linhas(const QString &dono);
    bool Tem(const QString &dono);

    // Lines posted under a unit that committed.
    void Lancadas(const std::vector<int32_t> &numeros);
    bool Lancada(int32_t numRegisto) const { return lancadas_.count(numRegisto) > 0; }

private:
    void Carrega();
    std::vector<int32_t> *PorLancar(const QString &dono);

    Ligacao &staging_;
    Donos donos_;
    bool carregado_ = false;
    QHash<QString, std::vector<int32_t>> porDono_;
    std::unordered_set<int32_t> lancadas_;
};

// The values as the server compares them (case and trailing blanks aside),
// as one name.
QString ChaveLinhas(const QStringList &valores);

// A key column of the line as a document names it: "" (blank) matches any
// value of the line, so a line is filed under its own value and under "".
QStringList ValorEQualquer(const QString &valor);

// The client documents (key Codi, Num1, Num2, Num3) a line may go to: "P" +
// the NumRegisto of each that would post it (a blank kind of the document
// takes any of the line's) and, with teste, "T" + that of the one whose line
// test it answers (the kinds as stored).
void DonosDaLinhaCliente(const DocumentosDaChave &documentos, const LinhaDaChave &l, bool teste, QStringList &donos);
