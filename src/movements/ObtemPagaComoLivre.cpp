/*
 * Finds a payment form under which a cash document's type, number and year are not yet in
 * MovCaixa, trying the caller's value and then a fixed list of one-character candidates, one query
 * each.
 */
#include "movements/ObtemPagaComoLivre.h"

#include "db/Ligacao.h"
#include "db/Registos.h"

const QStringList &CandidatosPagaComo()
{
    // Built once, on the first call, and shared by every later one.
    static const QStringList candidatos = [] {
        QStringList c;
        for (const char *digito : {"1", "2", "3", "4", "5", "6", "7", "8", "9"})
            c << QString::fromLatin1(digito);
        // Written by code point, so that no source encoding can change them.
        for (char16_t u : {u'+', u'-', u'\\', u'/', u'|', u'#', u'&', u'(', u')', u'=', u'?', u'@', u'\u00A3',
                           u'\u00A7', u'\u00AB', u'\u00BB', u'<', u'>', u'_', u'[', u']', u'{', u'}', u'*',
                           u'\u00AA', u'\u00BA', u'.', u':', u';', u','})
            c << QString(QChar(u));
        for (const char *letra : {"A", "C", "D", "E", "F", "G", "H", "I", "J", "L", "M", "N", "O", "P", "Q", "R",
                                  "S", "T", "U", "V", "X", "Z", "W", "Y"})
            c << QString::fromLatin1(letra);
        return c;
    }();
    return candidatos;
}

namespace {

// A null QString would reach the database as Null, which no row equals.
QString Texto(const QString &s) { return s.isNull() ? QStringLiteral("") : s; }

} // namespace

bool ExisteDocCaixa(Ligacao &conn, const QString &tipo, const QString &numero, const QString &ano,
                    const QString &pagaComo)
{
    Registos r;
    // Each value passes through Texto, so a null string is compared as empty text.
    r.Abre(conn,
           QStringLiteral("Select NumRegisto from MovCaixa where Tipo=? and Numero=? and Ano=? and PagaComo=?"),
           Registos::Modo::Leitura, {Texto(tipo), Texto(numero), Texto(ano), Texto(pagaComo)});
    return !r.Fim();
}

QString ObtemPagaComoLivre(Ligacao &conn, const QString &tipo, const QString &numero, const QString &ano,
                           QString &pagaComo)
{
    // The caller's value is tried first and handed back unchanged when free.
    if (!ExisteDocCaixa(conn, tipo, numero, ano, pagaComo))
        return pagaComo;
    for (const QString &candidato : CandidatosPagaComo()) {
        pagaComo = candidato;
        if (!ExisteDocCaixa(conn, tipo, numero, ano, pagaComo))
            return pagaComo;
    }
    // Reached only when every candidate is taken; "K" itself is not queried.
    pagaComo = QStringLiteral("K");
    return pagaComo;
}
