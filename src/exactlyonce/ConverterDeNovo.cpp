/*
 * Keeps, in two target tables, what a section still has to convert again. LinhasPorConverter holds
 * one row per request: the section, the section that asked and a one-letter motive.
 * OrigensPorConverter holds the staging rows each request waits for. PedeLinhaPorConverter and
 * PedeConclusao write a request once. LinhaConvertidaDeNovo runs when a section converts to its
 * end from a copy: in one transaction it drops the staging rows converted again or run over, then
 * every request left with none. RetiraConclusao drops a section's own motives outright. Sections
 * and askers are compared trimmed and upper case, so callers may pass either case.
 */
#include "exactlyonce/ConverterDeNovo.h"

#include "common/Relatorio.h"
#include "db/Esquema.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/AvisosExecucao.h"
#include "exactlyonce/EmTransaccao.h"

#include <QSet>
#include <QVariant>

#include <map>

namespace {

const QString NomeTabela = QStringLiteral("LinhasPorConverter");
// The staging rows each request waits for; an earlier version kept there,
// for a row that must convert to its end, the staging tables it reads
// (NumRegistoOrigem Null), which nothing reads now.
const QString NomeOrigens = QStringLiteral("OrigensPorConverter");

// A request by its row, the row that asked and the motive.
QString Pedido(const QVariant &seccao, const QVariant &pedidaPor, const QVariant &motivo)
{
    // The key that ties a LinhasPorConverter row to its OrigensPorConverter rows in
    // LinhaConvertidaDeNovo. Section and asker are upper-cased, the motive is kept as stored, and
    // the three are joined by '|': ("movx", "b", "A") gives "MOVX|B|A".
    return seccao.toString().toUpper() + QLatin1Char('|') + pedidaPor.toString().toUpper() + QLatin1Char('|')
           + motivo.toString();
}

QString Motivo(MotivoLinhaPorConverter motivo)
{
    // The enum's underlying char is the stored letter: Esperou is written as "F", and LeMotivo
    // maps it back.
    return QString(QLatin1Char(static_cast<char>(motivo)));
}

MotivoLinhaPorConverter LeMotivo(const QString &texto)
{
    if (texto == QLatin1String("L"))
        return MotivoLinhaPorConverter::LinhasRetomadas;
    if (texto == QLatin1String("C"))
        return MotivoLinhaPorConverter::Concluir;
    if (texto == QLatin1String("E"))
        return MotivoLinhaPorConverter::Eliminados;
    if (texto == QLatin1String("F"))
        return MotivoLinhaPorConverter::Esperou;
    if (texto == QLatin1String("N"))
        return MotivoLinhaPorConverter::NovaCopia;
    // Any other text, "A" included, reads as Atribuicoes.
    return MotivoLinhaPorConverter::Atribuicoes;
}

// The request itself, once.
void Pede(Ligacao &destino, const QString &s, const QString &p, const QString &m)
{
    Registos r;
    r.Abre(destino,
           QStringLiteral("select NumRegisto from LinhasPorConverter where Seccao = ? and PedidaPor = ? and Motivo = ?"),
           Registos::Modo::Leitura, {s, p, m});
    // Already asked with the same three values: nothing is added, so repeated calls leave a single
    // row.
    if (!r.Fim())
        return;
    r.Fecha();
    destino.Executa(QStringLiteral("insert into LinhasPorConverter (Seccao, PedidaPor, Motivo) values (?, ?, ?)"),
                    {s, p, m});
}

} // namespace

void PreparaLinhasPorConverter(Ligacao &destino)
{
    using T = DefinicaoColuna::Tipo;
    DefinicaoTabela t;
    t.nome = NomeTabela;
    t.colunas = {
        {QStringLiteral("NumRegisto"), T::Identidade, 0, true, true, {}},
        {QStringLiteral("Seccao"), T::Texto, 40, false, true, {}},
        {QStringLiteral("PedidaPor"), T::Texto, 40, false, true, {}},
        {QStringLiteral("Motivo"), T::Texto, 1, false, true, {}},
    };
    CriaTabelaEmFalta(destino, t);

    DefinicaoTabela o;
    o.nome = NomeOrigens;
    o.colunas = {
        {QStringLiteral("NumRegisto"), T::Identidade, 0, true, true, {}},
        {QStringLiteral("Seccao"), T::Texto, 40, false, true, {}},
        {QStringLiteral("PedidaPor"), T::Texto, 40, false, true, {}},
        {QStringLiteral("Motivo"), T::Texto, 1, false, true, {}},
        {QStringLiteral("TabelaOrigem"), T::Texto, 40, false, true, {}},
        {QStringLiteral("NumRegistoOrigem"), T::Inteiro, 0, false, false, {}},
        {QStringLiteral("Copia"), T::Texto, 38, false, false, {}},
    };
    // The index covers section and asker, the pair by which staging rows are tied to their
    // request.
    o.indices = {{QStringLiteral("IX_OrigensPorConverter_Seccao"), {QStringLiteral("Seccao"), QStringLiteral("PedidaPor")}}};
    CriaTabelaEmFalta(destino, o);
}

void PedeLinhaPorConverter(Ligacao &destino, const QString &seccao, const QString &pedidaPor,
                           MotivoLinhaPorConverter motivo, const std::vector<OrigemPorConverter> &origens)
{
    // Trimmed and upper-cased here, so " movx" and "MOVX" find the same request in Pede.
    const QString s = seccao.trimmed().toUpper();
    const QString p = pedidaPor.trimmed().toUpper();
    const QString m = Motivo(motivo);
    Pede(destino, s, p, m);
    // Repeats within this call are written once. A row already written by an earlier call with the
    // same key is written again, and the deletes by table, number and copy remove such rows
    // together.
    QSet<QString> vistas;
    ComandoPreparado &insere = destino.Preparado(
        QStringLiteral("insert into OrigensPorConverter (Seccao, PedidaPor, Motivo, TabelaOrigem, NumRegistoOrigem, Copia) "
                       "values (?, ?, ?, ?, ?, ?)"));
    for (const OrigemPorConverter &o : origens) {
        const QString tabela = o.tabela.toUpper();
        const QString chave = tabela + QLatin1Char('|') + QString::number(o.numRegisto) + QLatin1Char('|') + o.copia;
        if (vistas.contains(chave))
            continue;
        vistas.insert(chave);
        // An empty copy is stored as Null. When the asked section converts to its end,
        // LinhaConvertidaDeNovo deletes it along with the other copies' rows.
        insere.Executa({s, p, m, tabela, QVariant(o.numRegisto), o.copia.isEmpty() ? QVariant() : QVariant(o.copia)});
    }
}

void PedeConclusao(Ligacao &destino, const QString &seccao)
{
    const QString s = seccao.trimmed().toUpper();
    // The section is its own asker, so every start finds the same (s, s, C) row and adds nothing.
    Pede(destino, s, s, Motivo(MotivoLinhaPorConverter::Concluir));
}

void RetiraConclusao(Ligacao &destino, const QString &seccao)
{
    if (!destino.ExisteTabela(NomeTabela))
        return;
    const QString s = seccao.trimmed().toUpper();
    // Requests with the motives Atribuicoes and LinhasRetomadas are left in place here.
    for (const MotivoLinhaPorConverter m : {MotivoLinhaPorConverter::Concluir, MotivoLinhaPorConverter::Eliminados,
                                            MotivoLinhaPorConverter::Esperou, MotivoLinhaPorConverter::NovaCopia}) {
        destino.Executa(QStringLiteral("delete from LinhasPorConverter where Seccao = ? and Motivo = ?"), {s, Motivo(m)});
        // The staging-row table is checked on its own, since it may be missing while the request
        // table exists.
        if (destino.ExisteTabela(NomeOrigens))
            destino.Executa(QStringLiteral("delete from OrigensPorConverter where Seccao = ? and Motivo = ?"),
                            {s, Motivo(m)});
    }
}

void LinhaConvertidaDeNovo(Ligacao &destino, const QString &seccao, const QString &copia,
                           const std::vector<OrigemPorConverter> &percorridas)
{
    if (!destino.ExisteTabela(NomeTabela))
        return;
    const QString s = seccao.trimmed().toUpper();
    const QString concluir = Motivo(MotivoLinhaPorConverter::Concluir);
    const bool comOrigens = destino.ExisteTabela(NomeOrigens);
    // The rows that failed, by the row that asked for them and their table.
    std::map<std::pair<QString, QString>, QStringList> falhadas;
    // Whole: a request whose staging rows went and which stayed would be
    // taken for one of an earlier version, asked until its row runs again.
    EmTransaccao(destino, [&] {
        // Only this section's own C request ends here; the C rows of other sections are skipped
        // below.
        destino.Executa(QStringLiteral("delete from LinhasPorConverter where Seccao = ? and Motivo = ?"), {s, concluir});
        QSet<QString> comPedidas;
        if (comOrigens) {
            destino.Executa(QStringLiteral("delete from OrigensPorConverter where Seccao = ? and Motivo = ?"), {s, concluir});
            // Rows of another copy are no longer the rows asked for: the
            // asked row converted what this copy holds.
            destino.Executa(QStringLiteral("delete from OrigensPorConverter where Seccao = ? and (Copia is null or "
                                           "Copia <> ?)"),
                            {s, copia});
            // Read after the other copies' rows are gone but before any are removed as converted.
            // A request found here that has no rows left at the end had every staging row settled
            // in this call.
            Registos r;
            r.Abre(destino, QStringLiteral("select distinct Seccao, PedidaPor, Motivo from OrigensPorConverter"),
                   Registos::Modo::Leitura);
            for (; !r.Fim(); r.MoveSeguinte())
                comPedidas.insert(Pedido(r.Valor(0), r.Valor(1), r.Valor(2)));
            r.Fecha();
            // Converted again, by whichever row, from the copy they came from.
            destino.Executa(QStringLiteral("delete from OrigensPorConverter where Motivo <> ? and exists (select "
                                           "NumRegisto from RegistosConvertidos where RegistosConvertidos.TabelaOrigem = "
                                           "OrigensPorConverter.TabelaOrigem and RegistosConvertidos.Copia = "
                                           "OrigensPorConverter.Copia and RegistosConvertidos.NumRegistoOrigem = "
                                           "OrigensPorConverter.NumRegistoOrigem)"),
                            {concluir});
            // Run over and not converted: the row said why as it failed.
            for (const OrigemPorConverter &o : percorridas) {
                // Matched by the given copy rather than o.copia, with the table upper-cased as it
                // is stored. For example, ("movx", 12) from copy K looks for MOVX, 12, K under
                // this section.
                const QVariantList chave{s, o.tabela.toUpper(), QVariant(o.numRegisto), copia};
                Registos r;
                r.Abre(destino,
                       QStringLiteral("select distinct PedidaPor from OrigensPorConverter where Seccao = ? and "
                                      "TabelaOrigem = ? and NumRegistoOrigem = ? and Copia = ?"),
                       Registos::Modo::Leitura, chave);
                for (; !r.Fim(); r.MoveSeguinte())
                    falhadas[{r.Valor(0).toString().toUpper(), o.tabela}] << QString::number(o.numRegisto);
                r.Fecha();
                // Removed even though not converted, so the request stops waiting for it.
                destino.Executa(QStringLiteral("delete from OrigensPorConverter where Seccao = ? and TabelaOrigem = ? "
                                               "and NumRegistoOrigem = ? and Copia = ?"),
                                chave);
            }
        }
        // Read after all the deletes: a request still found here has staging rows outstanding and
        // stays.
        QSet<QString> restam;
        if (comOrigens) {
            Registos r;
            r.Abre(destino, QStringLiteral("select distinct Seccao, PedidaPor, Motivo from OrigensPorConverter"),
                   Registos::Modo::Leitura);
            for (; !r.Fim(); r.MoveSeguinte())
                restam.insert(Pedido(r.Valor(0), r.Valor(1), r.Valor(2)));
        }
        std::vector<qlonglong> feitos;
        {
            Registos r;
            r.Abre(destino, QStringLiteral("select NumRegisto, Seccao, PedidaPor, Motivo from LinhasPorConverter"),
                   Registos::Modo::Leitura);
            for (; !r.Fim(); r.MoveSeguinte()) {
                // C requests of other sections are not ended here.
                if (r.Valor(3).toString() == concluir)
                    continue;
                const QString pedido = Pedido(r.Valor(1), r.Valor(2), r.Valor(3));
                if (restam.contains(pedido))
                    continue;
                // Its rows all converted again; or a request that named none,
                // whose row converted to its end.
                if (comPedidas.contains(pedido) || r.Valor(1).toString().toUpper() == s)
                    feitos.push_back(r.Valor(0).toLongLong());
            }
        }
        // Deleted only after the reading block ends, so no delete runs while the rows are being
        // read.
        for (qlonglong n : feitos)
            destino.Executa(QStringLiteral("delete from LinhasPorConverter where NumRegisto = ?"), {QVariant(n)});
    });
    // One report line per (asker, table) pair, built from falhadas after the transactional work.
    // Rows 12 and 15 of MOVX asked by B give one line naming "12, 15".
    for (const auto &[pedido, numeros] : falhadas)
        EscreveRelatorio(QStringLiteral("Não Convertido de Novo-> ") + NomeLinhaTabelas(s) + QStringLiteral(": ")
                         + pedido.second + QStringLiteral(" NumRegisto ") + numeros.join(QStringLiteral(", "))
                         + QStringLiteral(", eliminados com os documentos de ") + NomeLinhaTabelas(pedido.first)
                         + QStringLiteral(", falharam nesta conversão e deixam de ser pedidos; corrija-os e converta "
                                          "a linha de novo."));
}

std::vector<OrigemPorConverter> OrigensPedidas(Ligacao &destino, const QString &seccao, const QString &copia)
{
    std::vector<OrigemPorConverter> r;
    // No staging-row table yet: nothing is asked, so the list is empty.
    if (!destino.ExisteTabela(NomeOrigens))
        return r;
    Registos q;
    // Rows with a Null number are left out, and each table and number pair comes once.
    q.Abre(destino,
           QStringLiteral("select distinct TabelaOrigem, NumRegistoOrigem from OrigensPorConverter where Seccao = ? and "
                          "Copia = ? and NumRegistoOrigem is not null"),
           Registos::Modo::LeituraCompleta, {seccao.trimmed().toUpper(), copia});
    for (; !q.Fim(); q.MoveSeguinte())
        r.push_back({q.Valor(0).toString().toUpper(), q.Valor(1).toInt(), copia});
    return r;
}

std::vector<LinhaPorConverter> LeLinhasPorConverter(Ligacao &destino)
{
    std::vector<LinhaPorConverter> r;
    if (!destino.ExisteTabela(NomeTabela))
        return r;
    Registos q;
    // Ordered by the identity column, which is the order the requests were written.
    q.Abre(destino, QStringLiteral("select Seccao, PedidaPor, Motivo from LinhasPorConverter order by NumRegisto"),
           Registos::Modo::Leitura);
    for (; !q.Fim(); q.MoveSeguinte())
        r.push_back({q.Valor(0).toString().toUpper(), q.Valor(1).toString().toUpper(), LeMotivo(q.Valor(2).toString())});
    return r;
}
