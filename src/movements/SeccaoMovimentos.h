#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class JanelaConversor;
class Ligacao;
class Registos;

// What one call of the movement conversion works with: the key (upper case,
// also the key under which the section's conversions are recorded), the delete
// option and the two open connections.
struct ContextoMovimentos {
    const QString &Tabela;
    int16_t Eliminar;
    Ligacao &staging;
    Ligacao &destino;
    JanelaConversor &janela;
};

// Whether a section goes on with its next source row or stops at once (a
// cancellation of its own, said with RegistaParagem): the section has
// finished either way, and the frame's exit steps follow.
enum class Seguimento { Continua, Termina };

// One read of a staging table: counted for the progress bar, read once in date
// order, each row handed to the section.
struct PassagemMovimentos {
    QString tabela;           // the staging table, as the section names it ("ZdCl03")
    QString condicaoContagem; // appended to the count: "" counts every row, converted or not
    QString filtro;           // the source condition, after "where" (Convertido='N' and the section's own)
    QStringList ordem;        // order columns after the date (Num1, Tipo ...)
    std::function<Seguimento(ContextoMovimentos &ctx, Registos &origem)> converte;
};

// The shape every movement section has: delete first, the progress bar over
// all its passes, then each pass read in order, row by row. A section states
// its own statements and its row conversion; the per-row steps it composes
// are in PassosComuns.h.
struct SeccaoMovimentos {
    // Status line of delete first; empty: "Eliminando Registos na Tabela " + key + "...".
    QString textoEliminacao;
    std::vector<PassagemMovimentos> passagens;
    // Staging tables the section marks besides its passes' (a document's lines).
    QStringList tabelasLinhas;
};

// The start every section shares (IniciaSeccao): delete first when Eliminar
// is exactly 1, exactly what the section recorded; nothing at all when the
// record holds rows of another staging copy that the delete did not remove;
// the marks of the section's staging tables mended from the record. Then
// progress (maximum = the passes' counts + 1, value 0), then each pass: its
// source rows as the source query gives them when the pass begins, and for
// each row the bar advanced and repainted, a yield, and the section's
// conversion.
void ExecutaSeccaoMovimentos(ContextoMovimentos &ctx, const SeccaoMovimentos &seccao);

// The source query of a pass: "Select * from <table> where
// <filter> order by SubString(Data,7,4) + SubString(Data,4,2) +
// SubString(Data,1,2), <columns>", the concatenation through the dialect
// (day/month/year rearranged, so that text order is date order).
QString ConsultaOrigem(const Ligacao &staging, const PassagemMovimentos &passagem,
                       const QString &colunas = QStringLiteral("*"));
