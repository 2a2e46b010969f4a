#include "master/Seccoes.h"

#include "common/Montante.h"
#include "common/Texto.h"
#include "db/Ligacao.h"
#include "db/Registos.h"

namespace {

const QString Apostrofo = QStringLiteral("'");
const QString Acento = QStringLiteral("´");

// Groups and families take the code of their position, not their source code;
// each staging row keeps the code it got in Equivalencia, which the products
// read to translate their group and family.
void ConverteRenumerando(ContextoMestre &ctx, const QString &tabelaOrigem, const QString &consulta)
{
    int16_t contador = 0;
    Ligacao &staging = ctx.staging;

    SeccaoMestre s;
    s.tabelaOrigem = tabelaOrigem;
    s.consultaOrigem = consulta;
    s.origemActualizavel = true;
    s.codigoProprio = [&contador, &staging, tabelaOrigem](Registos &origem) {
        ++contador;
        int16_t tamanho = 3;
        QString enche = QStringLiteral("0");
        const QString codigo = PreencheTexto(QString::number(contador), tamanho, enche, true);
        // Saved at once, whatever the target holds: the products need it even
        // where the target already had the code.
        staging.Executa(QStringLiteral("Update ") + tabelaOrigem
                            + QStringLiteral(" set Equivalencia = ? where NumRegisto = ?"),
                        {codigo, origem.Valor(QStringLiteral("NumRegisto"))});
        return codigo;
    };
    s.preencheColunas = [](Registos &origem, Registos &novo, const QString &) {
        novo.DefineValor(QStringLiteral("Descricao"), TextoOrigem(origem, QStringLiteral("Descr")));
    };
    ExecutaSeccaoMestre(ctx, s);
}

} // namespace

void ConverteDescontosTabelados(ContextoMestre &ctx)
{
    SeccaoMestre s;
    s.tabelaOrigem = QStringLiteral("ZdTb06");
    s.consultaOrigem = QStringLiteral("Select * from ZdTb06 order by NumRegisto");
    s.preencheColunas = [](Registos &origem, Registos &novo, const QString &) {
        novo.DefineValor(QStringLiteral("Descricao"), TextoOrigem(origem, QStringLiteral("Descr")));
        novo.DefineValor(QStringLiteral("Desconto1"), Montante::Exacto(origem.Valor(QStringLiteral("Desc1"))));
        novo.DefineValor(QStringLiteral("Desconto2"), Montante::Exacto(origem.Valor(QStringLiteral("Desc2"))));
        novo.DefineValor(QStringLiteral("Desconto3"), Montante::Exacto(origem.Valor(QStringLiteral("Desc3"))));
    };
    ExecutaSeccaoMestre(ctx, s);
}

void ConverteVendedores(ContextoMestre &ctx)
{
    SeccaoMestre s;
    s.tabelaOrigem = QStringLiteral("ZdVd01");
    s.consultaOrigem = QStringLiteral("Select * from ZdVd01 order by NumRegisto");
    s.derivaCodigo = [](Registos &, const QString &codigo) { return codigo.right(2); };
    s.preencheColunas = [](Registos &origem, Registos &novo, const QString &) {
        novo.DefineValor(QStringLiteral("Descricao"), TextoNaoNulo(SubstituiCaracter(
                                                          TextoOrigem(origem, QStringLiteral("Nome")), Apostrofo, Acento)));
        novo.DefineValor(QStringLiteral("Contactos"), QStringLiteral(""));
        novo.DefineValor(QStringLiteral("Sexo"), QStringLiteral(""));
    };
    ExecutaSeccaoMestre(ctx, s);
}

void ConverteFamiliasClientes(ContextoMestre &ctx)
{
    SeccaoMestre s;
    s.tabelaOrigem = QStringLiteral("ZdTb02");
    s.consultaOrigem = QStringLiteral("Select * from ZdTb02 order by NumRegisto");
    s.derivaCodigo = [](Registos &, const QString &codigo) { return codigo.right(3); };
    s.preencheColunas = [](Registos &origem, Registos &novo, const QString &) {
        novo.DefineValor(QStringLiteral("Descricao"), TextoOrigem(origem, QStringLiteral("Descr")));
    };
    ExecutaSeccaoMestre(ctx, s);
}

void ConverteGruposProdutos(ContextoMestre &ctx)
{
    ConverteRenumerando(ctx, QStringLiteral("ZdTb10"), QStringLiteral("Select * from ZdTb10 order by NumRegisto"));
}

void ConverteFamiliasProdutos(ContextoMestre &ctx)
{
    ConverteRenumerando(ctx, QStringLiteral("ZdTb11"), QStringLiteral("Select * from ZdTb11 where Coda<>'' order by Coda, NumRegisto"));
}
