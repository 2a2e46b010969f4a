/*
 * Brings each staging table's Convertido marks into line with what RegistosConvertidos in the
 * target records for the current staging copy. For each distinct upper-cased table name that
 * exists in staging, it reads the recorded source row numbers and the rows marked 'S' as sorted
 * unique lists, then takes the two set differences. Rows recorded but not marked become 'S' unless
 * only resetting. Rows marked but not recorded become 'N'. Each table's updates run in one staging
 * transaction.
 */
#include "exactlyonce/MarcasStaging.h"

#include "db/ComandoPreparado.h"
#include "db/Dialecto.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/CopiaStaging.h"
#include "exactlyonce/EmTransaccao.h"
#include "exactlyonce/TabelasPrograma.h"

#include <QVariant>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// Returns the first column as sorted, duplicate-free integers, which std::set_difference needs;
// for example, 5,3,5 becomes 3,5.
std::vector<int32_t> Inteiros(Ligacao &ligacao, const QString &sql, const QVariantList &parametros)
{
    std::vector<int32_t> r;
    Registos q;
    q.Abre(ligacao, sql, Registos::Modo::Leitura, parametros);
    for (; !q.Fim(); q.MoveSeguinte())
        r.push_back(q.Valor(0).toInt());
    std::sort(r.begin(), r.end());
    r.erase(std::unique(r.begin(), r.end()), r.end());
    return r;
}

} // namespace

void AcertaMarcas(Ligacao &destino, Ligacao &staging, const QStringList &tabelasStaging, bool soRepoe)
{
    if (tabelasStaging.isEmpty())
        return;
    PreparaRegistosConvertidos(destino);
    const QString copia = IdentidadeCopia(staging, destino);
    const Dialecto &ds = staging.dialecto();

    QStringList feitas;
    for (const QString &nome : tabelasStaging) {
        const QString tabela = nome.toUpper();
        // Names are compared after upper-casing, so "abc" and "ABC" are handled once.
        if (feitas.contains(tabela) || !staging.ExisteTabela(tabela))
            continue;
        feitas << tabela;
        const std::vector<int32_t> registadas =
            Inteiros(destino,
                     QStringLiteral("select NumRegistoOrigem from RegistosConvertidos where TabelaOrigem = ? "
                                    "and Copia = ?"),
                     {tabela, copia});
        const std::vector<int32_t> marcadas =
            Inteiros(staging, QStringLiteral("select NumRegisto from ") + ds.Identificador(tabela)
                                  + QStringLiteral(" where Convertido = 'S'"),
                     {});
        std::vector<int32_t> paraS, paraN;
        // Example: registadas {1,2,3} and marcadas {2,4} give paraS {1,3} and paraN {4}; with
        // soRepoe, paraS stays empty.
        if (!soRepoe)
            std::set_difference(registadas.begin(), registadas.end(), marcadas.begin(), marcadas.end(),
                                std::back_inserter(paraS));
        std::set_difference(marcadas.begin(), marcadas.end(), registadas.begin(), registadas.end(),
                            std::back_inserter(paraN));
        // An already consistent table opens no transaction.
        if (paraS.empty() && paraN.empty())
            continue;
        EmTransaccao(staging, [&] {
            for (const auto &[valor, linhas] : {std::pair{QStringLiteral("S"), &paraS}, std::pair{QStringLiteral("N"), &paraN}}) {
                if (linhas->empty())
                    continue;
                // The statement is prepared once per value and reused for every row.
                ComandoPreparado marca(staging, QStringLiteral("Update ") + ds.Identificador(tabela)
                                                    + QStringLiteral(" set Convertido=? where NumRegisto=?"));
                for (int32_t n : *linhas)
                    marca.Executa({valor, QVariant(n)});
            }
        });
    }
}
