/*
 * Helpers shared by the Passo 5 commands: opening the target and staging databases with the
 * window's server, login and password, making an index only where the dialect's lookup finds none,
 * and reading database values as text or money with Null kept apart. AbreStaging uses the target's
 * name with "ZD_" in front.
 */
#include "postconversion/PosConversao.h"

#include "common/AcessoDados.h"
#include "common/Janela.h"
#include "common/RelatorioComando.h"
#include "common/MensagemErro.h"
#include "db/ErroBD.h"
#include "db/Ligacao.h"
#include "db/Registos.h"

bool AbreDestino(Ligacao &ligacao, int tempoComando, int tempoLigacao, bool silencioso)
{
    JanelaConversor &j = frmConversor();
    // Not silent: the command's own opener handles the failure; silent: the plain SQL opener, with
    // true where AbreStaging passes its flag.
    if (!silencioso)
        return AbreDestinoComando(ligacao, tempoComando, tempoLigacao);
    return AbreLigacaoSQL(ligacao, j.Servidor(), j.BaseDados(), j.Login(), j.Password(), QStringLiteral("SQL"),
                          tempoComando, tempoLigacao, true);
}

bool AbreStaging(Ligacao &ligacao, int tempoComando, int tempoLigacao, bool silencioso)
{
    JanelaConversor &j = frmConversor();
    return AbreLigacaoSQL(ligacao, j.Servidor(), QStringLiteral("ZD_") + j.BaseDados(), j.Login(), j.Password(),
                          QStringLiteral("SQL"), tempoComando, tempoLigacao, silencioso);
}

void CriaIndiceEmFalta(Ligacao &ligacao, const QString &nome, const QString &tabela, const QStringList &colunas)
{
    const Dialecto &d = ligacao.dialecto();
    Registos r;
    r.Abre(ligacao, d.ConsultaIndice(), Registos::Modo::Leitura, {tabela, nome});
    // No row, or a count of 0 in the first column, means the index is absent.
    const bool existe = !r.Fim() && r.Valor(0).toLongLong() > 0;
    r.Fecha();
    if (!existe)
        ligacao.Executa(d.CriaIndice(nome, tabela, colunas));
}

QString Texto(const QVariant &valor)
{
    return valor.isNull() ? QString() : valor.toString();
}

std::optional<Montante> MontanteOuNulo(const QVariant &valor)
{
    // An invalid value counts as Null too, so it never reaches Montante::DeVariant.
    if (valor.isNull() || !valor.isValid())
        return std::nullopt;
    return Montante::DeVariant(valor);
}
