#include "movements/DocumentosDaChave.h"

#include "common/CamposOrigem.h"
#include "common/Texto.h"
#include "db/Dialecto.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "movements/PassosComuns.h"

#include <algorithm>

DocumentosDaChave::DocumentosDaChave(Ligacao &staging, const QString &tabela, const QStringList &colunasChave,
                                     const QString &filtro)
{
    if (!staging.ExisteTabela(tabela))
        return;
    QString sql = QStringLiteral("Select NumRegisto,Data");
    for (const QString &coluna : colunasChave)
        sql += QLatin1Char(',') + coluna;
    sql += QStringLiteral(" from ") + tabela + QStringLiteral(" where ") + filtro;
    Registos r;
    r.Abre(staging, sql, Registos::Modo::Leitura);
    QStringList chave;
    for (; !r.Fim(); r.MoveSeguinte()) {
        chave.clear();
        for (int i = 0; i < colunasChave.size(); ++i)
            chave << TextoDeValor(r.Valor(i + 2));
        const QDate data = LeData(TextoDeValor(r.Valor(1)).trimmed());
        porChave_[Chave(chave)].push_back({data.isValid() ? data.toJulianDay() : SemData, r.Valor(0).toInt()});
    }
    // By date, one date's in the copy's order; the undated last.
    for (std::vector<Documento> &documentos : porChave_) {
        std::sort(documentos.begin(), documentos.end(), [](const Documento &a, const Documento &b) {
            return a.dia != b.dia ? a.dia < b.dia : a.numRegisto < b.numRegisto;
        });
        // A document without a date is never converted: it takes no lines
        // while its key has a dated one.
        if (documentos.front().dia != SemData)
            documentos.erase(std::find_if(documentos.begin(), documentos.end(),
                                          [](const Documento &d) { return d.dia == SemData; }),
                             documentos.end());
    }
}

QString DocumentosDaChave::Chave(const QStringList &valores)
{
    // As the server compares the lines' columns with the header's: case and
    // trailing blanks aside.
    QString chave;
    for (const QString &v : valores)
        chave += ChaveComoBD(v) + QLatin1Char('\x1f');
    return chave;
}

int32_t DocumentosDaChave::MaisProximo(const std::vector<Documento> &documentos, const QString &dataLinha)
{
    // Sorted with the undated last: found by halves, as a key may have thousands.
    const auto fimDatados = std::partition_point(documentos.begin(), documentos.end(),
                                                 [](const Documento &d) { return d.dia != SemData; });
    const QDate data = LeData(dataLinha.trimmed());
    // A line without a date goes with the earliest document; with no dated
    // document, every line goes to the first.
    if (!data.isValid())
        return documentos.front().numRegisto;
    if (fimDatados == documentos.begin())
        return documentos.front().numRegisto;
    const int64_t dia = data.toJulianDay();
    auto porDia = [](const Documento &d, int64_t valor) { return d.dia < valor; };
    const auto depois = std::lower_bound(documentos.begin(), fimDatados, dia, porDia);
    if (depois == documentos.begin())
        return depois->numRegisto;
    // The first document of the latest date before the line's.
    const auto antes = std::lower_bound(documentos.begin(), depois, std::prev(depois)->dia, porDia);
    if (depois == fimDatados || dia - antes->dia <= depois->dia - dia)
        return antes->numRegisto;
    return depois->numRegisto;
}

int32_t DocumentosDaChave::DocumentoDaLinha(const QStringList &chave, const QString &dataLinha) const
{
    const auto it = porChave_.constFind(Chave(chave));
    if (it == porChave_.cend() || it->empty())
        return 0;
    return MaisProximo(*it, dataLinha);
}

FiltroLinhas DocumentosDaChave::LinhasDe(const QStringList &chave, int32_t numRegisto) const
{
    const auto it = porChave_.constFind(Chave(chave));
    // One document of its key takes every line of it.
    if (it == porChave_.cend() || it->size() < 2)
        return {};
    const std::vector<Documento> *documentos = &*it;
    return [documentos, numRegisto](const QString &dataLinha) {
        return MaisProximo(*documentos, dataLinha) == numRegisto;
    };
}
