# Values fixed at build time. The defaults are development placeholders that point at a
# local service on loopback; a release build passes its own with -D<NAME>=<value>.
# None of these values is ever logged.

set(TORVALO_CLOUD_BASE_URL "http://127.0.0.1:8765" CACHE STRING "Cloud backend service address")
set(TORVALO_CLOUD_API_KEY "0000000000000000000000000000000000000000000000000000000000000001"
    CACHE STRING "Cloud API key (64 hexadecimal characters)")
set(TORVALO_CLOUD_SECRET_KEY "0000000000000000000000000000000000000000000000000000000000000002"
    CACHE STRING "Cloud secret key (64 hexadecimal characters)")
set(TORVALO_ANALYTICS_KEY "DEVANALYTICSKEY00000" CACHE STRING "Analytics API key (20 characters)")
set(TORVALO_MAIL_DOMAIN_SUFFIX "@players.torvalo.test" CACHE STRING "Mail domain suffix of account e-mails")
set(TORVALO_FB_ACCOUNT_PASSWORD "000000" CACHE STRING "Password of accounts made from a Facebook sign-in (six digits)")
set(TORVALO_TWITTER_URL "http://127.0.0.1:8765/social/twitter" CACHE STRING "The game's Twitter page")
set(TORVALO_INSTAGRAM_URL "http://127.0.0.1:8765/social/instagram" CACHE STRING "The game's Instagram page")
set(TORVALO_STORE_URL "http://127.0.0.1:8765/store" CACHE STRING "The game's store page")
set(TORVALO_CAR_FRONT_RIGHT_BASE_URL "http://127.0.0.1:8765/cars/front/" CACHE STRING
    "Base address of downloadable front-right car pictures")
set(TORVALO_CAR_REAR_BASE_URL "http://127.0.0.1:8765/cars/rear/" CACHE STRING
    "Base address of downloadable rear car pictures")
set(TORVALO_PROMOTION_URL "http://127.0.0.1:8765/promotion" CACHE STRING "Promotion service address")
set(TORVALO_PROMOTION_DEFAULT_LINK "http://127.0.0.1:8765/store" CACHE STRING
    "Link of the promotion tile before a promotion was downloaded")

set(TORVALO_BUILD_SETTING_NAMES
    TORVALO_CLOUD_BASE_URL TORVALO_CLOUD_API_KEY TORVALO_CLOUD_SECRET_KEY TORVALO_ANALYTICS_KEY
    TORVALO_MAIL_DOMAIN_SUFFIX TORVALO_FB_ACCOUNT_PASSWORD TORVALO_TWITTER_URL TORVALO_INSTAGRAM_URL
    TORVALO_STORE_URL TORVALO_CAR_FRONT_RIGHT_BASE_URL TORVALO_CAR_REAR_BASE_URL TORVALO_PROMOTION_URL
    TORVALO_PROMOTION_DEFAULT_LINK)

set(TORVALO_BUILD_SETTING_DEFINITIONS)
foreach(name ${TORVALO_BUILD_SETTING_NAMES})
  list(APPEND TORVALO_BUILD_SETTING_DEFINITIONS "${name}=\"${${name}}\"")
endforeach()
