/*
 * Gives each of the installer's own messages a named compile-time number, so that code refers to a
 * message by its name rather than by its number.
 */
#pragma once

// The numbers of the installer's own messages, in one place so that a number
// is given once and a new message takes a free one. The texts, and the
// parameters each takes, are in resources/vxmysqlsetup/installer.msg.

constexpr unsigned MSG_PAS_ROOT = 4219;
// Being constexpr at namespace scope, each constant is internal to every file that includes this
// header, so including it in many files defines no symbol twice.
constexpr unsigned MSG_FICHIER = 4903;
// From here on the numbers run without a gap, one more per line, from 4976 to 5026; the two above
// stand apart.
constexpr unsigned MSG_PAS_DE_BINPATH = 4976;
constexpr unsigned MSG_ACCES = 4977;
constexpr unsigned MSG_SUCCES = 4978;
constexpr unsigned MSG_ECHEC = 4979;
constexpr unsigned MSG_NOM_REFUSE = 4980;
constexpr unsigned MSG_BINPATH_RELATIF = 4981;
constexpr unsigned MSG_REPERTOIRE_PROPRIETAIRE = 4982;
constexpr unsigned MSG_REPERTOIRE_ECRITURE = 4983;
constexpr unsigned MSG_REPERTOIRE_TYPE = 4984;
constexpr unsigned MSG_MODELE_TYPE = 4985;
constexpr unsigned MSG_LIENS_PHYSIQUES = 4986;
constexpr unsigned MSG_CONFIGURATION_TYPE = 4987;
constexpr unsigned MSG_FICHIER_PROPRIETAIRE = 4988;
constexpr unsigned MSG_FICHIER_ECRITURE = 4989;
constexpr unsigned MSG_ARCHIVE_TYPE = 4990;
constexpr unsigned MSG_DOUBLON = 4991;
constexpr unsigned MSG_FICHIER_REPERTOIRE = 4992;
constexpr unsigned MSG_CASSE = 4993;
constexpr unsigned MSG_COMPOSANT_LONG = 4994;
constexpr unsigned MSG_NOM_MODELE = 4995;
constexpr unsigned MSG_INTERROMPU = 4996;
constexpr unsigned MSG_TROP_D_ENTREES = 4997;
constexpr unsigned MSG_NOMS_EN_DOUBLE = 4998;
constexpr unsigned MSG_LICENCE_TROP_GRANDE = 4999;
constexpr unsigned MSG_LICENCE_UTF8 = 5000;
constexpr unsigned MSG_LICENCE_MODIFIEE = 5001;
constexpr unsigned MSG_ENTREE_ILLISIBLE = 5002;
constexpr unsigned MSG_ENTREES_CHEVAUCHEES = 5003;
constexpr unsigned MSG_DONNEES_EN_EXCES = 5004;
constexpr unsigned MSG_DONNEES_COURTES = 5005;
constexpr unsigned MSG_CRC_DIFFERENT = 5006;
constexpr unsigned MSG_DONNEES_INVALIDES = 5007;
constexpr unsigned MSG_PLACE_INSUFFISANTE = 5008;
constexpr unsigned MSG_REPERTOIRE_PROTEGE = 5009;
constexpr unsigned MSG_NON_REMPLACABLE = 5010;
constexpr unsigned MSG_MISE_EN_PLACE_ECHOUEE = 5011;
constexpr unsigned MSG_ANCIENS_REMIS = 5012;
constexpr unsigned MSG_REMISE_ECHOUEE = 5013;
constexpr unsigned MSG_FICHIER_NOUVEAU = 5014;
constexpr unsigned MSG_FICHIER_ANCIEN = 5015;
constexpr unsigned MSG_AUTRE_INSTALLATION = 5016;
constexpr unsigned MSG_SIGNAL_RETENU = 5017;
constexpr unsigned MSG_VERROU_IMPOSSIBLE = 5018;
constexpr unsigned MSG_COPIE_SANS_LIEN = 5019;
constexpr unsigned MSG_ANCIEN_CONSERVE = 5020;
constexpr unsigned MSG_ANCIEN_CACHE = 5021;
constexpr unsigned MSG_RESTE_CONSERVE = 5022;
constexpr unsigned MSG_RESTE_CACHE = 5023;
constexpr unsigned MSG_FICHIER_PROTEGE = 5024;
constexpr unsigned MSG_COPIE_TROP_DE_LIENS = 5025;
// The highest number in this list; the compiler does not catch two names given the same number, so
// a new one is checked against these by eye.
constexpr unsigned MSG_CONFIGURATION_ABSENTE = 5026;
