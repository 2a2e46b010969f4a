/*
 * Converts suppliers (ZdFr01) and other creditors (ZdOc01) into the same Fornece table. Both go
 * through the shared third-party section and PreencheFornecedor, and differ in code prefix ("OC"),
 * group ("001" or "002") and duplicate message.
 */
#include "master/FichaTerceiro.h"
#include "master/Seccoes.h"

#include "common/Definicoes.h"
#include "db/Registos.h"

#include <QVariant>

namespace {

void PreencheFornecedor(ContextoMestre &ctx, Registos &origem, Registos &novo, const QString &grupo)
{
    PreencheTerceiro(ctx, origem, novo, grupo, QStringLiteral("TipoFor"));
    auto define = [&novo](const char *coluna, const QVariant &v) { novo.DefineValor(QLatin1String(coluna), v); };
    // Fixed values for every supplier and creditor, written after PreencheTerceiro so they
    // override anything it set in these columns.
    define("LimiteCredito", -999999999);
    define("ControlaLimiteCredito", 0);
    define("FornecedorIRS", 0);
    define("NIB", QStringLiteral(""));
    define("ModalidadeFasesPagamento", QStringLiteral(""));
}

} // namespace

void ConverteFornecedores(ContextoMestre &ctx)
{
    SeccaoMestre s = SeccaoTerceiro(ctx, QStringLiteral("ZdFr01"), TamCodFornece, QString(),
                                    QStringLiteral("Fornecedor Repetido -> "));
    s.tabelaDestino = QStringLiteral("Fornece");
    s.preencheColunas = [&ctx](Registos &origem, Registos &novo, const QString &) {
        PreencheFornecedor(ctx, origem, novo, QStringLiteral("001"));
    };
    ExecutaSeccaoMestre(ctx, s);
}

// The other creditors share Fornece with the suppliers under "OC" codes in
// group 002, and delete nothing: the suppliers' delete empties the whole table.
void ConverteOutrosCredores(ContextoMestre &ctx)
{
    // Passes "OC" where suppliers pass an empty prefix.
    SeccaoMestre s = SeccaoTerceiro(ctx, QStringLiteral("ZdOc01"), TamCodFornece, QStringLiteral("OC"),
                                    QStringLiteral("Fornecedor OC Repetido -> "));
    s.tabelaDestino = QStringLiteral("Fornece");
    s.eliminaPrimeiro = false;
    s.preencheColunas = [&ctx](Registos &origem, Registos &novo, const QString &) {
        PreencheFornecedor(ctx, origem, novo, QStringLiteral("002"));
    };
    ExecutaSeccaoMestre(ctx, s);
}
