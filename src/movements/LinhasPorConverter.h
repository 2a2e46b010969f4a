#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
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
// after the section's delete first has set its lines back.
//
// A few bytes a line, whatever the source holds: a name is kept as two hashes
// (96 bits: no two names of any real company meet), a line is filed only
// under the names its section can ask for (Variantes), and a line's state is
// a byte. A
// line posted under a unit that committed, or that could not be posted in
// this run (it is tried once a run), is no longer handed out; the names asked
// for drop such lines as they meet them, so that no later ask walks them again.
class LinhasPorConverter {
public:
    // The names of the documents a line may go to (ChaveLinhas for the
    // values compared as the server compares them).
    using Donos = std::function<void(const LinhaDaChave &linha, QStringList &donos)>;

    // Names a line is filed under only when a row of the section asks for
    // them: a row whose kind is blank takes the lines of any kind, and most
    // keys have no such row.
    struct Variantes {
        QString filtroPedidos; // the rows (after "where") that may ask for names beyond their lines' own
        Donos pedidos;         // the names such a row asks for
        Donos nomes;           // the names of a line that only such a row asks for
    };

    static const QString SemValor;
    // Lines read per statement: a large table is never held whole. A test
    // makes it small, to read a few lines in several.
    static int porLeitura;

    LinhasPorConverter(Ligacao &staging, Donos donos, Variantes variantes = {});

    // The lines filed under the document, not yet posted nor refused in this
    // run, in NumRegisto order.
    std::vector<int32_t> Linhas(const QString &dono);
    // Whether the document has lines not yet posted (refused ones included:
    // they are still there to be converted). A name is either asked for its
    // lines or tested, never both.
    bool Tem(const QString &dono);

    // Lines posted under a unit that committed.
    void Lancadas(const std::vector<int32_t> &numeros);
    // Lines that could not be posted, under a unit that committed: not tried
    // again in this run (exactlyonce/MemoriaExecucao.h), by any section.
    void Recusadas(const std::vector<int32_t> &numeros);
    // A document that could not be converted in this run (its unit rolled
    // back, named): its later rows do not try it again.
    void Abandona(const QString &dono);

private:
    struct Nome {
        uint64_t a = 0;
        uint32_t b = 0;
        bool operator<(const Nome &o) const { return a != o.a ? a < o.a : b < o.b; }
        bool operator==(const Nome &o) const { return a == o.a && b == o.b; }
    };
    struct Entrada {
        Nome nome;
        int32_t numRegisto;
    };
    enum Estado : uint8_t { PorLancar, Lancada, Recusada };

    static Nome NomeDe(const QString &dono);
    void Carrega();
    // The entries of a name: the waiting ones first, in NumRegisto order,
    // then those dropped. `espera` says which lines still wait.
    std::pair<std::vector<Entrada>::iterator, std::vector<Entrada>::iterator>
    Espera(const QString &dono, const std::function<bool(int32_t)> &espera);
    Estado EstadoDe(int32_t numRegisto) const;
    void Marca(const std::vector<int32_t> &numeros, Estado estado);

    Ligacao &staging_;
    Donos donos_;
    Variantes variantes_;
    bool carregado_ = false;
    std::vector<Entrada> entradas_; // by name
    int32_t primeira_ = 0;          // the lowest NumRegisto filed
    std::vector<uint8_t> estados_;  // by NumRegisto - primeira_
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
